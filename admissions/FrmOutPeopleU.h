#pragma once
// Base of the people lists (patients, staff): current people matching the
// number range and text filters, in the chosen order, printed on A4
// landscape through the preview or written as a CP932 CSV file. The screens
// give their texts and their CSV lines.

#include "FrmOBaseU.h"
#include "PeopleStore.h"

#include <QDateTime>

class QLineEdit;
class QPushButton;
class TNumberEdit;
class TplPrev;
namespace peoplekit {
class TRadioGroup;
}

struct TPeopleOutSpec {
    QString objectName;    // "FrmOutKanja"
    QString title;         // "患者情報　出力"
    QString prompt;        // line above the conditions
    QString codeCaption;   // caption of the number range
    QString kanaCaption;   // caption of the reading filter
    QString listTitle;     // page title, " 患 者 情 報 一 覧"
    QString codeCond;      // condition line label of the range, "　　ID："
    QString codeHeader;    // column caption of the number on paper
    QString previewTitle;  // "患者情報出力"
    QString csvName;       // proposed file name
    QString csvFilter;     // file dialog filter
    const people::TPeopleTable *table;
};

class TFrmOutPeople : public TFrmOBaseDlg {
    Q_OBJECT
public:
    TFrmOutPeople(const TPeopleOutSpec &spec, QWidget *owner = nullptr);

    TNumberEdit *nedtFr;
    TNumberEdit *nedtTo;
    QLineEdit *edtName;
    QLineEdit *edtAdr;
    QLineEdit *edtPost;
    QLineEdit *edtTEL;
    peoplekit::TRadioGroup *rdgNarabi;
    QPushButton *bbtnPrint;
    QPushButton *bbtnCSV;
    QPushButton *bbtnClose;

    QList<people::TPeopleOutRow> aryPrn;
    QDateTime sdate;

    // Both numbers 0, the texts empty, the order "ＩＤ", focus on the first number.
    void InitOutput();
    // The people of the conditions into aryPrn.
    void CollectRows();
    // Selection, save dialog, file, result message.
    void bbtnCSVClick();
    // Selection, question, pages, preview.
    void bbtnPrintClick();
    void PrintList();
    void PrintPageHeader(TplPrev &prev, int page);
    // Writes aryPrn as CSV; false (reported) when it could not.
    bool WriteCsv(const QString &fileName);
    people::TPeopleOutFilter filter() const;

protected:
    virtual QStringList csvLines() const = 0;
    virtual QString badCharsText() const;
    void showEvent(QShowEvent *e) override;

private:
    void drawPages(TplPrev &prev);
    TPeopleOutSpec m_spec;
    bool m_shown = false;
};
