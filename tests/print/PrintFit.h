#pragma once
// The table of printed reports and forms for the print fit test: how each is
// drawn with its longest values.

#include "db/Db.h"
#include "print/plPrev.h"

#include <memory>

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace printfit {

struct PrintCase {
    QString report;  // the printed title, with what sets this case apart
    bool landscape;
    // Draws between BeginDoc and EndDoc on the connection's database.
    std::function<void(TplPrev &, db::Connection &)> draw;
    // Or prints through its screen, which hands the document to the preview.
    std::function<std::shared_ptr<const print::Document>()> screen = {};
};

// Each folder's prints (PrintFit<Folder>.cpp).
std::vector<PrintCase> reportsPrints();
std::vector<PrintCase> wardsPrints();
std::vector<PrintCase> optionsPrints();
std::vector<PrintCase> evaluationPrints();
std::vector<PrintCase> mastersPrints();

// ------------------------------------------------------------ longest values

// A ward name as long as M_BYOTO.BYONM holds (50 characters).
QString longWard();
// A room name as long as M_ROOM.ROOMNM holds (50).
QString longRoom();
// A patient's name and reading as long as M_KANJA holds (50 each).
QString longName();
QString longKana();
// A free text of exactly n characters, without line breaks.
QString longText(int n);
// A department name as long as M_KA.KANM holds (24).
QString longDept();
// The largest patient number the patient screens take.
constexpr int kLongId = 999999999;
// A hospital of many wards: patient-days of a day, and of a year.
constexpr int kHospitalDay = 1200;
constexpr int kHospitalYear = kHospitalDay * 366;
// One ward's beds.
constexpr int kWardBeds = 60;
// The print time of every case.
QString printTime();
// The last moment of a year, 2026/12/31 23:59.
QDateTime lateMoment();

}  // namespace printfit
