#include "FitScreens.h"

#include "Seed.h"
#include "FrmFstMainU.h"
#include "Fonts.h"
#include "print/PreviewWindow.h"

#include <QApplication>

namespace fittest {

namespace {

std::unique_ptr<QWidget> installer()
{
    static TdmUpdMAIN dm;
    auto f = std::make_unique<TFrmFstMain>(dm);
    f->show();
    return f;
}

std::unique_ptr<QWidget> preview()
{
    auto doc = std::make_shared<print::Document>();
    doc->title = QStringLiteral("印刷プレビュー");
    doc->pages.append(print::Page());
    auto f = std::make_unique<TplPrevForm>(doc);
    f->show();
    return f;
}

}  // namespace

const std::vector<ScreenCase> &screenCases()
{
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

void seedScreens(db::Connection &c)
{
    using testsupport::insertRow;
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
    CoreDbTest::SetUp();
    fonts::installSubstitutions();
    ui = std::make_unique<UiScript>();
    seedScreens(conn());
}

void ScreenDbTest::TearDown()
{
    ui.reset();
    dmMAIN->ADOCPOST.rollbackQuietly();
    CoreDbTest::TearDown();
}

}  // namespace fittest
