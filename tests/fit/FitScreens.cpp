/*
 * Builds the fit test's table of screens and the helpers the tests measure them with. screenCases
 * gathers each folder's list once into one static vector and adds the installer window and the
 * print preview, which need arguments that shown cannot pass. The measuring helpers walk from a
 * control up its parents to its window, stop clipping at a scroll area's viewport, and ask the
 * style where a line edit or a label puts its text. ScreenDbTest seeds the rows the screens open
 * on before each test and rolls back the screens' transaction after it.
 */
#include "FitScreens.h"

#include "Seed.h"
#include "FrmFstMainU.h"
#include "Fonts.h"
#include "print/PreviewWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>

namespace fittest {

namespace {

std::unique_ptr<QWidget> installer()
{
    // One data module, built on the first call and kept until the program ends, serves every
    // installer window opened here.
    static TdmUpdMAIN dm;
    auto f = std::make_unique<TFrmFstMain>(dm);
    f->show();
    return f;
}

std::unique_ptr<QWidget> preview()
{
    auto doc = std::make_shared<print::Document>();
    doc->title = QStringLiteral("印刷プレビュー");
    // One default page, so that the preview has a page to show.
    doc->pages.append(print::Page());
    auto f = std::make_unique<TplPrevForm>(doc);
    f->show();
    return f;
}

}  // namespace

const std::vector<ScreenCase> &screenCases()
{
    // The lambda runs on the first call only; the folder functions return fresh vectors, so their
    // cases are moved out, and every later call returns this same vector.
    static const std::vector<ScreenCase> cases = [] {
        std::vector<ScreenCase> all;
        for (auto folder : {coreScreens, admissionsScreens, evaluationScreens, mastersScreens, importScreens,
                            reportsScreens, wardsScreens, optionsScreens})
            for (ScreenCase &s : folder())
                all.push_back(std::move(s));
        // The installer's window and the print preview.
        all.push_back({"TFrmFstMain", installer});
        all.push_back({"TplPrevForm", preview});
        return all;
    }();
    return cases;
}

QString nameOf(const QWidget *w, const QWidget *window)
{
    QStringList path;
    // Walks from `w` up to, but not including, `window`, skipping unnamed widgets and Qt's own
    // "qt_" children; an edit "edName" in a group box "gbPatient" gives "gbPatient.edName", and
    // with no name on the path the class name is used.
    for (const QWidget *p = w; p && p != window; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(p->objectName());
    return path.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : path.join(QLatin1Char('.'));
}

namespace {
bool isViewport(const QWidget *w)
{
    // A null widget, or one without a scroll area for a parent, is not a viewport.
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w;
}
}  // namespace

bool insideViewport(const QWidget *w)
{
    // Starts at the parent, so a viewport itself does not count, and stops at the first window.
    for (const QWidget *p = w ? w->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (isViewport(p))
            return true;
    return false;
}

QRect visiblePart(const QWidget *w, QRect r)
{
    QPoint offset;
    // Each step moves `r` into the parent's coordinates and clips it to the parent's rect;
    // `offset` adds up the moves so the result returns to `w`'s coordinates. For a 100 px edit at
    // x=50 in a 120 px parent: 0..100 becomes 50..150, is clipped to 50..120, and comes back as
    // 0..70, a width of 70.
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        const QWidget *parent = p->parentWidget();
        // Below a viewport everything may be scrolled into view, so clipping stops there.
        if (isViewport(parent))
            break;
        offset += p->pos();
        r = r.translated(p->pos()).intersected(parent->rect());
        if (r.isEmpty())
            return QRect();
    }
    return r.translated(-offset);
}

QRect lineEditTextRect(const QLineEdit *e)
{
    // Fills the frame option from this edit's rect, frame and state, so that the style's
    // SE_LineEditContents rectangle is the one for this edit; a frameless edit gets a line width
    // of 0.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
}

QRect labelTextRect(const QLabel *l)
{
    const int m = l->margin();
    QRect r = l->contentsRect().adjusted(m, m, -m, -m);
    int indent = l->indent();
    // A negative indent on a framed label counts as half the advance of 'x'; the indent is taken
    // only off the side the alignment names.
    if (indent < 0 && l->frameWidth() > 0)
        indent = QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0)
        r.adjust(l->alignment() & Qt::AlignLeft ? indent : 0, 0, l->alignment() & Qt::AlignRight ? -indent : 0, 0);
    return r;
}

void settle()
{
    // Several passes, because the events handled in one pass can post more.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QList<std::function<void()>> pageSwitches(QWidget *window)
{
    // The first entry does nothing, so the page shown at opening is checked as well; each switch
    // keeps the tab widget's pointer, so the window must stay open while the list is used.
    QList<std::function<void()>> r{[] {}};
    for (QTabWidget *t : window->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            if (i != t->currentIndex())
                r << [t, i] { t->setCurrentIndex(i); };
    return r;
}

std::unique_ptr<QWidget> openSettled(const ScreenCase &sc)
{
    std::unique_ptr<QWidget> window = sc.open();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A screen that hid or closed itself while the events ran is deleted here, and the caller gets
    // null; a null from `open` stays null.
    if (window && !window->isVisible())
        window.reset();
    return window;
}

void seedScreens(db::Connection &c)
{
    using testsupport::insertRow;
    // Ward 1 with rooms 301 and 302, department 1 and patient 1001 come first; at(1, 301) names
    // the ward and the room inserted here.
    testsupport::insertWard(c, 1, QStringLiteral("東病棟"));
    testsupport::insertRoom(c, 1, 301, QStringLiteral("301号室"));
    testsupport::insertRoom(c, 1, 302, QStringLiteral("302号室"));
    testsupport::insertDept(c, 1, QStringLiteral("内科"), QStringLiteral("内"));
    insertRow(c, QStringLiteral("M_KANJA"),
              {{"ID", 1001}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", QStringLiteral("ヤマダ　タロウ")},
               {"NAME", QStringLiteral("山田　太郎")}, {"SEX", 0}, {"BIRTH", QStringLiteral("1950-04-01")}, {"DELKBN", 0}});
    testsupport::Stay s(1, 1001, QStringLiteral("2026-12-11 10:00"));
    s.chain(1).at(1, 301);
    testsupport::insertStay(c, s);
}

void ScreenDbTest::SetUp()
{
    // The base SetUp comes first because conn() is its connection; the fonts are installed before
    // any screen opens.
    CoreDbTest::SetUp();
    fonts::installSubstitutions();
    ui = std::make_unique<UiScript>();
    seedScreens(conn());
}

void ScreenDbTest::TearDown()
{
    // The UI script is released, and the screens' transaction on ADOCPOST is rolled back, before
    // CoreDbTest tears down its own state.
    ui.reset();
    dmMAIN->ADOCPOST.rollbackQuietly();
    CoreDbTest::TearDown();
}

}  // namespace fittest
