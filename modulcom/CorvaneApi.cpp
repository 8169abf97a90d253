#include "modulcom/CorvaneApi.h"

#include "modulcom/ApiLogView.h"

#include "monitor/ui/CorvaneView.h"

#include <QPointer>

#include <utility>

namespace {

QPointer<CCorvaneView>& ActiveView() {
    static QPointer<CCorvaneView> view;
    return view;
}

ModulCom* GetModulCom() {
    return &ModulCom::ref(nullptr);
}

int AddLogLine(std::vector<std::string> texts, DWORD colour) {
    CCorvaneView* view = ActiveView();
    return view ? view->AddLogLine(texts, colour) : 0;
}

int AddLogColumn(std::string heading, std::string toolTip, int width) {
    CCorvaneView* view = ActiveView();
    return view ? view->AddLogColumn(heading, toolTip, width) : -1;
}

} // namespace

namespace corvane_api {

void SetLogView(CCorvaneView* view) {
    ActiveView() = view;
}

CCorvaneView* LogView() {
    return ActiveView();
}

} // namespace corvane_api

extern "C" int InitCorvaneAPI(ModuleApiTable* table) {
    if (!table)
        return 0;
    table->GetModulCom = &GetModulCom;
    table->AddLogLine = &AddLogLine;
    table->AddLogColumn = &AddLogColumn;
    return 1;
}
