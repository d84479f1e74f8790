#pragma once
// Item help texts ("定義・判断基準・留意点メンテナンス"): the definition,
// criteria and notes of one M_HYONM item at a time; a double-click on the
// title strip writes the whole list as the installer's "M_HYONM.csv".

#include "FrmOBaseU.h"
#include "ItemTextStore.h"
#include "db/Db.h"

#include <QList>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class TDBGridEx;

class TFrmMntHelp : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntHelp(QWidget *owner = nullptr);
    ~TFrmMntHelp() override;

    QGroupBox *rdgBKSYU;
    QButtonGroup *rdgBKSYUItems;  // id = BKSYU 0..4
    QComboBox *cmbKikan;
    QWidget *pnlMain;
    TDBGridEx *dbgMei;
    QPlainTextEdit *memTeigi;
    QPlainTextEdit *memKijun;
    QPlainTextEdit *memRyui;
    QPushButton *bbtnUpdate;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;
    QList<itemtext::TItemPeriod> FPeriods;  // FdtmYDTESTR / FdtmYDTEEND

    void InitHelpScreen();
    void LoadHelpItems();
    void ADOQMeiAfterScroll();
    bool ValidateHelpInput();
    void bbtnUpdateClick();
    void slblTitleDblClick();
    void pnlMainResize();
    int chosenKind() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool m_shown = false;
    bool m_scrollHooked = false;
    bool m_periodHooked = false;
};
