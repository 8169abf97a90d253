#include "monitor/ui/QtMonitorDialogs.h"

#include <gtest/gtest.h>

#include <string>

struct FilterCase {
    const char* given;
    const char* expected;
};

class QtFilterText : public testing::TestWithParam<FilterCase> {};

TEST_P(QtFilterText, BecomesAQtNameFilter) {
    EXPECT_EQ(CQtMonitorDialogs::ToQtFilter(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, QtFilterText,
    testing::Values(FilterCase{"Textdataien (*.txt)|*.txt|All Files (*.*)|*.*||",
                               "Textdataien (*.txt);;All Files (*.*)"},
                    // A label without its pattern gets it, so that the chooser still filters.
                    FilterCase{"Logs|*.log;*.csv||", "Logs (*.log;*.csv)"},
                    // Without the closing bars, and with a label but no pattern at the end.
                    FilterCase{"Text (*.txt)|*.txt", "Text (*.txt)"}, FilterCase{"Text", ""},
                    FilterCase{"", ""}));
