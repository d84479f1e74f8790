#pragma once
// Staff list ("職員情報　出力"): current staff matching the conditions, in
// the chosen order, printed on A4 landscape or written as CSV.

#include "FrmOBaseU.h"
#include "StaffStore.h"

#include <QDateTime>

class QLineEdit;
class QPushButton;
class TNumberEdit;
class TplPrev;
namespace peoplekit {
class TRadioGroup;
}

class TFrmOutShoku : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmOutShoku(QWidget *owner = nullptr);

    TNumberEdit *nedtCDFr;
    TNumberEdit *nedtCDTo;
    QLineEdit *edtName;
    QLineEdit *edtAdr;
    QLineEdit *edtPost;
    QLineEdit *edtTEL;
    peoplekit::TRadioGroup *rdgNarabi;
    QPushButton *bbtnPrint;
    QPushButton *bbtnCSV;
    QPushButton *bbtnClose;

    void InitStaffOutput();
    void bbtnPrintClick();
    void bbtnCSVClick();
    void CollectStaffRows();
    bool WriteCsv(const QString &fileName);
    void PrintList();
    void PrintPageHeader(TplPrev &prev, int page);

    QList<staffstore::TStaffOutRow> aryPrn;
    QDateTime sdate;

protected:
    void showEvent(QShowEvent *e) override;

private:
    staffstore::TStaffOutFilter filter() const;
    bool m_shown = false;
};
