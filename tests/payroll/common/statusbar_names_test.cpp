// paydesk carries the status bar control under both its names.
#include <gtest/gtest.h>

#include "host/core/object.h"

TEST(PaydeskStatusBar, BothNamesAreStatusBars) {
    for (const char* name : {"uo_comctl_statusbar", "n_cst_comctlstatusbar"}) {
        auto o = host::ClassRegistry::instance().create(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->property("sb_setparts").toLong(), 1028) << name;
    }
}
