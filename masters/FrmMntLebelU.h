#pragma once
// Function rights ("機能権限メンテ"): the lowest rank that may use each
// main-menu button (M_BCTRL group 10). A change counts from the next login.

#include "FrmOBaseU.h"
#include "db/Db.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TDBGridEx;

class TFrmMntLebel : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntLebel(QWidget *owner = nullptr);
    ~TFrmMntLebel() override;

    QWidget *pnlMain;
    TDBGridEx *dbgMei;
    QLabel *lblTitle;
    QGroupBox *rgRank;
    QButtonGroup *rgRankItems;  // id = rank
    QPushButton *bbtnExec;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;

    void InitPermissionScreen();
    // Writes the 13 default rows when group 10 is empty, all or none.
    void SeedPermissionRows();
    void LoadPermissionList();
    void ADOQMeiAfterScroll();
    void bbtnExecClick();
    void pnlMainResize();
    // The chosen radio item; -1 when none.
    int chosenRank() const;
    void chooseRank(int rank);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool m_shown = false;
};
