/*
 * Out-of-line destructor, plus the factory that returns CFtdiD2xxApi as the system driver
 * implementation.
 */
#include "D2xxApi.h"

#include "FtdiD2xxApi.h"

CD2xxApi::~CD2xxApi() = default;

std::unique_ptr<CD2xxApi> CD2xxApi::CreateSystemApi() {
    return std::make_unique<CFtdiD2xxApi>();
}
