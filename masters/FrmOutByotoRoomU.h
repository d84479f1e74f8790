#pragma once
// Ward and room list ("病棟病室情報　出力"): one ward or all, printed on A4
// through the preview or written as CSV. Opened from the ward and room
// masters, modally, without inputs.

#include "FrmOBaseU.h"
#include "WardRoomListStore.h"
#include "print/plPrev.h"
#include "print/plSetPrinter.h"

#include <QDateTime>
#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;

class TFrmOutByotoRoom : public TFrmOBaseDlg {
    Q_OBJECT
public:
    explicit TFrmOutByotoRoom(QWidget *owner = nullptr);

    QComboBox *cmbBYO;   // "全て", then the displayed wards
    QList<int> aryBYOCD; // codes of the entries after "全て"
    QCheckBox *cbHyoji;
    QPushButton *bbtnPrint;
    QPushButton *bbtnCSV;
    QPushButton *bbtnClose;

    QList<recPrn> aryPrn;
    QDateTime sdate;
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    void InitWardRoomOutput();
    void CollectWardRoomRows();
    void WriteCsv();
    void PrintList();
    void bbtnCloseClick() { close(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

// Shows the list modally over `owner` (the output button of the masters).
void OpenWardRoomList(QWidget *owner);
