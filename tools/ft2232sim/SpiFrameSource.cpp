/*
 * Gives the abstract frame source its out-of-line virtual destructor.
 */
#include "ft2232sim/SpiFrameSource.h"

CSpiFrameSource::~CSpiFrameSource() = default;
