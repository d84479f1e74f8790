#pragma once
// Patient list ("患者情報　出力"): current patients of the number range and
// filters in one of five orders, printed on A4 landscape or written as CSV.

#include "FrmOutPeopleU.h"
#include "KanjaStore.h"

class TFrmOutKanja : public TFrmOutPeople {
    Q_OBJECT
public:
    explicit TFrmOutKanja(QWidget *owner = nullptr);

    void InitOutputForm() { InitOutput(); }
    void QueryPatientList() { CollectRows(); }
    void ExportPatientCsv() { bbtnCSVClick(); }
    void PrintPatientList() { bbtnPrintClick(); }
    static QString EscapeCsvText(const QString &s) { return kanja::EscapeCsvText(s); }

protected:
    QStringList csvLines() const override { return kanja::PatientCsvLines(aryPrn); }
    QString badCharsText() const override { return QStringLiteral("出力できない文字が含まれています。\r\n"); }
};
