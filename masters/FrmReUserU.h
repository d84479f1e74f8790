#pragma once
// Histories of the versioned people masters: every version of every user
// ("ユーザーメンテナンス履歴") or staff member ("職員メンテナンス履歴"),
// coloured by state, filtered on the client. Read only; passwords never shown.

#include "FrmOBaseU.h"
#include "db/Db.h"

#include <QColor>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBGridEx;
class TNumberEdit;

namespace history {
enum class TVersionState { Current, Superseded, Deleted };
TVersionState VersionState(const db::Dataset &d, int row);
// Background of a version row: silver deleted, white current, light grey superseded.
QColor VersionColour(TVersionState s);
// "削除済" / "修正済" / "" (hidden).
QString VersionStatus(TVersionState s);
// Row colours of a history grid: by state, blue text on the current row.
void installVersionColours(TDBGridEx *grid);
// The status label (and its frame) for the version shown.
void showStatus(QFrame *frame, QLabel *label, TVersionState s, bool withFrame);
}  // namespace history

class TFrmReUser : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmReUser(QWidget *owner = nullptr);

    QString FstrUserID;

    QLineEdit *edtID;
    QPushButton *bbtnFilter;
    QFrame *shpSts;
    QLabel *lblSts;
    TDBGridEx *dbgMei;

    void FormShow();
    void InitUserHistory();
    void LoadUserHistory();
    void ApplyUserFilter();
    void bbtnFilterClick();
    void ADOQMeiAfterScroll();
    // The rows shown (after the filter).
    const db::Dataset &list() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::Dataset m_all;
    bool m_shown = false;
};
