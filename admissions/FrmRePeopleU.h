#pragma once
// Base of the people histories (patients, staff): every version of every
// person, coloured by state, filtered in memory by the number typed ("抽出"
// reads the table again), the selected version's details beside the list.
// Read only.

#include "FrmOBaseU.h"
#include "PeopleStore.h"
#include "db/Db.h"

#include <QMap>

class QFrame;
class QLabel;
class QPushButton;
class TDBGridEx;
class TNumberEdit;

struct TPeopleHistorySpec {
    QString objectName;   // "FrmReKanja"
    QString title;        // "患者メンテナンス履歴"
    const char *codeName; // objectName of the number edit
    QString codeCaption;  // "患者番号" (edit and details)
    QString codeHeader;   // title of the number column
    const people::TPeopleTable *table;
};

class TFrmRePeople : public TFrmOBase {
    Q_OBJECT
public:
    TFrmRePeople(const TPeopleHistorySpec &spec, QWidget *owner = nullptr);

    QPushButton *bbtnFilter;
    QFrame *shpSts;
    QLabel *lblSts;
    TDBGridEx *dbgMei;
    // Detail labels by column: the number, reading and name columns of the
    // table, BIRTH, SEX, POSTCD, ADR1, ADR2, TEL, KEITAI, FAX, MAIL, BIKO,
    // INS, UPD.
    QMap<QString, QLabel *> details;

    // Empty sort, the preset number, the list read, filtered, sorted by the
    // number, the details of the first row.
    void InitHistory(int preset);
    void LoadVersions();
    void ApplyCodeFilter();
    void bbtnFilterClick();
    void ADOQMeiAfterScroll();
    // The rows shown (after the filter).
    const db::Dataset &list() const;

protected:
    virtual void FormShow() = 0;
    void showEvent(QShowEvent *e) override;
    TNumberEdit *codeEdit;

private:
    const people::TPeopleTable &m_table;
    db::Dataset m_all;
    bool m_shown = false;
};
