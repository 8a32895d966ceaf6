// The graph style in the DataWindow view, offscreen: a year of monthly
// figures as columns, checked in the grab.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "graph_pixels.h"
#include "host/dw/control.h"
#include "host/qt/application.h"
#include "host/qt/convert.h"
#include "host/qt/graphview.h"
#include "host/qt/input.h"
#include "host/qt/peers.h"
#include "host/ui/userobject.h"
#include "qt_fixture.h"

namespace {

using namespace host;
using namespace host::ui;

// w_qtgraph: the chart over d_qtgraph at (20, 20), 2800 x 1600.
class w_qtgraph : public Window {
public:
    void create() {
        resize(2900, 1700);
        auto dw = createControl<qtfix::t_qtdw>("datawindow", "dw_chart");
        dw->move(20, 20);
        dw->resize(2800, 1600);
        dw->setDataObject("d_qtgraph");
        dw->setProperty("VScrollBar", Value(true));  // a graph has no rows to scroll
    }
};
HOST_REGISTER_CLASS(w_qtgraph, "window", [](ClassBuilder<w_qtgraph>& b) { b.event("create", &w_qtgraph::create); });

using graph_pixels::Column;
using graph_pixels::columnsIn;
using graph_pixels::inkIn;

TEST(QtGraphView, AYearOfMonthlyFiguresStandsAsTwelveColumns) {
    qtfix::app();
    auto driver = std::make_unique<host::testing::Driver>();
    qt::installFrontEnd(false);
    Window* w = driver->open("w_qtgraph");
    ASSERT_NE(w, nullptr);
    auto* dw = dynamic_cast<qtfix::t_qtdw*>(w->findControl("dw_chart"));
    ASSERT_NE(dw, nullptr);
    const double figures[12] = {12, 30, 45, 20, 60, 75, 50, 40, 33, 25, 18, 80};
    for (int m = 1; m <= 12; ++m) {
        long row = dw->insertRow(0);
        dw->setItem(row, "month", Value(int32_t{m}));
        dw->setItem(row, "shuliang", Value(figures[m - 1]));
    }
    QWidget* top = qt::makePeers(*w);
    qt::pumpHost();
    QWidget* view = qt::peerWidget(*dw);
    ASSERT_NE(view, nullptr);
    QImage img = view->grab().toImage();
    img.save(PROJECT_BINARY_DIR "/dw-graph.png");

    for (auto* bar : view->findChildren<QWidget*>()) EXPECT_FALSE(bar->isVisible());
    std::vector<Column> cols = columnsIn(img);
    ASSERT_EQ(cols.size(), 12u);
    int tallest = cols[11].height();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE("month " + std::to_string(i + 1));
        // One width, one zero line, evenly spaced, from left to right in month order.
        EXPECT_NEAR(cols[i].right - cols[i].left, cols[0].right - cols[0].left, 1);
        EXPECT_NEAR(cols[i].bottom, cols[0].bottom, 1);
        if (i > 0) {
            EXPECT_NEAR(cols[i].center() - cols[i - 1].center(), cols[1].center() - cols[0].center(), 1);
        }
        // Heights in the proportions of the figures.
        EXPECT_NEAR(cols[i].height(), tallest * figures[i] / 80.0, 2.0);
        // The month's label lies under its column.
        EXPECT_GT(inkIn(img, QRect(cols[i].left - 4, cols[i].bottom + 3, cols[i].right - cols[i].left + 9, 16)), 3);
    }
    EXPECT_GT(cols[0].left, 40) << "room for the value axis on the left";
    // Grid lines: light lines across the plot above the zero line, between the columns.
    int gap = (cols[0].right + cols[1].left) / 2, lines = 0;
    for (int y = cols[11].top - 2; y < cols[0].bottom - 2; ++y)
        if (qGray(img.pixel(gap, y)) < 230 && qGray(img.pixel(gap, y)) > 150) ++lines;
    EXPECT_GE(lines, 3);
    // The title above the columns, centred; the value axis's text on the left; the category axis's below.
    int mid = img.width() / 2;
    EXPECT_GT(inkIn(img, QRect(mid - 60, 0, 120, cols[11].top - 4)), 40);
    EXPECT_EQ(inkIn(img, QRect(4, 4, 36, cols[11].top - 14)), 0) << "the title is centred";
    EXPECT_GT(inkIn(img, QRect(0, cols[11].top, 30, cols[0].bottom - cols[11].top)), 20);
    EXPECT_GT(inkIn(img, QRect(mid - 40, cols[0].bottom + 22, 80, img.height() - cols[0].bottom - 22)), 20);

    qt::dropAllPeers();
    (void)top;
    driver.reset();
}

}  // namespace
