#pragma once
// User list ("ユーザ情報　出力"): every current user printed on A4 or written
// as CSV. Passwords are never output.

#include "FrmOBaseU.h"
#include "UserStore.h"

#include <QDateTime>

class QPushButton;
class TplPrev;

class TFrmOutUser : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmOutUser(QWidget *owner = nullptr);

    QPushButton *bbtnPrint;
    QPushButton *bbtnCSV;
    QPushButton *bbtnClose;

    void bbtnPrintClick();
    void bbtnCSVClick();
    void CollectUserRows();
    bool WriteCsv(const QString &fileName);
    void PrintList();
    void PrintPageHeader(TplPrev &prev, int page);

    QList<userstore::TUserOutRow> aryPrn;
    QDateTime sdate;
};
