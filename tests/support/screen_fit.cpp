#include "tests/support/screen_fit.h"

#include "tests/support/child_test.h"
#include "tests/support/screen_fit_display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zxtest {

namespace {

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::string describe(const SmallScreen& screen, const char* where) {
    return QStringLiteral("%1x%2 at %3 %4")
        .arg(screen.pixels.width())
        .arg(screen.pixels.height())
        .arg(screen.scale)
        .arg(QString::fromLatin1(where))
        .toStdString();
}

// How long a window may take to show, be framed and settle on a loaded machine: a bound on
// the wait, which ends as soon as it has.
constexpr int kSettleMs = 20000;

// Whether `window` is on the screen with the window manager's frame, where the window system
// has it.
bool placed(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle && handle->isExposed() && !handle->frameMargins().isNull() &&
           window.geometry() == handle->geometry();
}

// What the operator sees of `window`'s layout: its size, and the sizes and scroll bars of its
// scroll areas.
QList<int> layoutSeen(const QWidget& window) {
    QList<int> seen{window.width(), window.height()};
    for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
        seen << area->viewport()->width() << area->viewport()->height();
        if (area->widget()) seen << area->widget()->width() << area->widget()->height();
        for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            seen << bar->isVisible() << bar->maximum() << bar->value();
    }
    return seen;
}

// How many widgets deep `widget`'s children go.
int depth(const QWidget& widget) {
    int deepest = 0;
    for (const QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        deepest = std::max(deepest, depth(*child) + 1);
    return deepest;
}

// Lets the layouts and fits asked for run until they have done: a request for a new layout
// climbs one widget of `window` a round of events, so it has come to rest once as many rounds
// as its widgets go deep change nothing the operator sees of it. False when it is still
// changing after many times the rounds that takes.
bool laidOut(const QWidget& window) {
    const int rest = depth(window) + 2;
    QList<int> before = layoutSeen(window);
    int still = 0;
    for (int round = 0; round < 20 * rest && still < rest; ++round) {
        QCoreApplication::processEvents();
        const QList<int> now = layoutSeen(window);
        still = now == before ? still + 1 : 0;
        before = now;
    }
    return still >= rest;
}

// Brings the whole of `w` into `area`'s sight along `direction` as the operator does, with
// the scroll bar's arrows: a step at a time, the events each step brings run before the next.
void scrollToSight(QScrollArea& area, QWidget& w, Qt::Orientation direction) {
    QScrollBar* bar =
        direction == Qt::Vertical ? area.verticalScrollBar() : area.horizontalScrollBar();
    const bool vertical = direction == Qt::Vertical;
    // A bound far above the steps the bar's whole length takes.
    const int steps = 2 * (bar->maximum() - bar->minimum()) / std::max(1, bar->singleStep()) + 4;
    for (int i = 0; i < steps; ++i) {
        const QRect r(w.mapTo(area.viewport(), QPoint(0, 0)), w.size());
        const QRect view = area.viewport()->rect();
        const int start = vertical ? r.top() : r.left();
        const int end = vertical ? r.bottom() : r.right();
        const int viewEnd = vertical ? view.bottom() : view.right();
        // Larger than the sight: no scrolling shows it whole.
        if (start < 0 && end > viewEnd) return;
        QAbstractSlider::SliderAction step;
        if (start < 0)
            step = QAbstractSlider::SliderSingleStepSub;
        else if (end > viewEnd)
            step = QAbstractSlider::SliderSingleStepAdd;
        else
            return;
        if (!bar->isVisible() ||
            bar->value() ==
                (step == QAbstractSlider::SliderSingleStepAdd ? bar->maximum() : bar->minimum()))
            return;
        bar->triggerAction(step);
        QCoreApplication::processEvents();
    }
}

}  // namespace

bool reranOnEachScreen(std::span<const SmallScreen> screens) {
    if (inChildTest()) return false;
    for (const SmallScreen& screen : screens) {
        SCOPED_TRACE(describe(screen, "offscreen"));
        QTemporaryDir folder;
        QString output;
        EXPECT_TRUE(
            runTestInChild(offscreenScreen(folder.path(), screen.pixels, screen.scale), &output))
            << output.toStdString();
    }
    return true;
}

bool reranOnEachScreenUnderWindowManager(std::span<const SmallScreen> screens) {
    if (inChildTest()) return false;
    for (const SmallScreen& screen : screens) {
        SCOPED_TRACE(describe(screen, "under a window manager"));
        const ManagedDisplay display(screen.pixels);
        if (!display.started()) {
            ADD_FAILURE() << display.error().toStdString();
            continue;
        }
        QString output;
        EXPECT_TRUE(runTestInChild(display.environment(screen.scale), &output))
            << output.toStdString();
    }
    return true;
}

bool reranOnEachSmallScreen() {
    if (!reranOnEachScreen(kSmallScreens)) return false;
    return reranOnEachScreenUnderWindowManager(kManagedScreens);
}

QRect outerGeometry(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameGeometry() : window.frameGeometry();
}

bool underWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool settled(const QWidget& window) {
    if (!underWindowManager()) return true;
    return QTest::qWaitFor([&] { return placed(window); }, kSettleMs);
}

bool becomes(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kSettleMs);
}

::testing::AssertionResult fitsItsScreen(const QWidget& window) {
    if (!settled(window))
        return ::testing::AssertionFailure()
               << window.objectName().toStdString() << " gets no frame from the window manager";
    const QRect area = window.screen()->availableGeometry();
    // The keeper may still be moving it in.
    if (becomes([&] {
            return (!underWindowManager() || placed(window)) &&
                   area.contains(outerGeometry(window));
        }))
        return ::testing::AssertionSuccess();
    const QRect frame = outerGeometry(window);
    return ::testing::AssertionFailure()
           << window.objectName().toStdString() << " " << describe(frame).toStdString()
           << " beyond the screen's area " << describe(area).toStdString();
}

::testing::AssertionResult scrollsOnlyWhenCramped(const QWidget& window) {
    const auto* area = window.findChild<QScrollArea*>(QStringLiteral("scrollingBody"));
    if (!area) return ::testing::AssertionFailure() << "no scrolling body";
    settled(window);
    const QSize room = window.screen()->availableGeometry().size();
    if (room.width() < 1280 || room.height() < 700) return ::testing::AssertionSuccess();
    // As the operator sees it once the layouts asked for have run.
    if (becomes([area] {
            return !area->verticalScrollBar()->isVisible() &&
                   !area->horizontalScrollBar()->isVisible();
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << window.objectName().toStdString() << " " << describe(window.geometry()).toStdString()
           << " scrolls its " << describe(area->widget()->geometry()).toStdString() << " in "
           << describe(area->viewport()->geometry()).toStdString()
           << (area->verticalScrollBar()->isVisible() ? " up and down" : " sideways");
}

::testing::AssertionResult withinReach(QWidget* w) {
    settled(*w->window());
    if (!laidOut(*w->window()))
        return ::testing::AssertionFailure()
               << w->objectName().toStdString() << ": its window never comes to rest";
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(w)) continue;
        scrollToSight(*area, *w, Qt::Vertical);
        scrollToSight(*area, *w, Qt::Horizontal);
    }
    // What the operator scrolled to stays once the events the scrolling brought have run.
    if (!laidOut(*w->window()))
        return ::testing::AssertionFailure()
               << w->objectName().toStdString() << ": its window never comes to rest";
    const QRect seen = w->visibleRegion().boundingRect();
    if (w->isVisible() && seen == w->rect()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << w->objectName().toStdString() << ": " << describe(seen).toStdString() << " seen of "
           << describe(w->rect()).toStdString();
}

}  // namespace zxtest
