#pragma once
// The screen pattern the plain code masters (departments, wards, rooms)
// share: a sorted list, an edit panel with code and name, look-up on leaving
// the code, insert-or-update decided inside the write's transaction, delete
// of the selected list row after its refusal test. Each master supplies its
// SQL, fields, checks and messages.

#include "FrmOBaseU.h"
#include "db/Db.h"
#include "widgets/DBGridEx.h"

#include <QList>
#include <memory>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TNumberEdit;

namespace mntmaster {
// Empty after cutting the trailing characters below U+0021.
bool IsBlankText(const QString &s);
// The text without its trailing characters below U+0021.
QString CutTrailing(const QString &s);
// Codes the code edits take: 0 means "no code".
constexpr int kMaxCode = 2147483647;
}  // namespace mntmaster

class TFrmMntMaster : public TFrmOBase {
    Q_OBJECT
public:
    explicit TFrmMntMaster(QWidget *owner = nullptr);
    ~TFrmMntMaster() override;

    QWidget *pnlMain;     // list panel
    TDBGridEx *dbgMei;
    QWidget *pnlEdit;
    TNumberEdit *nedtCD;
    QLineEdit *edtName;
    QCheckBox *cbDspFlg;
    QPushButton *bbtnInsert;
    QPushButton *bbtnDelete;

    std::unique_ptr<db::Query> ADOQMei;
    std::unique_ptr<db::Query> ADOQ;
    QString FOldField;
    bool FSortAsc = true;

    void FormShow();
    void FormClose();
    void nedtCDExit();
    void ADOQMeiAfterScroll();
    void bbtnInsertClick();
    void bbtnDeleteClick();
    void dbgMeiTitleClick(int column, const QString &field);
    void pnlMainResize();

    // (Re)opens the list; the first row becomes current.
    void LoadList();
    // Moves the list to the row whose key field holds `code`.
    bool LocateCode(int code);

protected:
    // Per master --------------------------------------------------------
    // Caption of the master's message boxes.
    virtual QString caption() const = 0;
    virtual QList<double> columnShares() const = 0;
    virtual QList<TGridColumn> gridColumns() const = 0;
    // The list query's text and parameters.
    virtual void prepareList(db::Query &q) = 0;
    // Field of the list holding the code of the edit.
    virtual QString codeField() const = 0;
    virtual void fieldsFromRow(const db::Dataset &d, int row) = 0;
    // The code looked up was not found: empty everything but the code.
    virtual void clearForNew() = 0;
    // SELECT * of the typed key into `q` (not opened).
    virtual void prepareLookup(db::Query &q, int code) = 0;
    virtual bool validate() = 0;
    // Writes the typed row; `exists` says whether its key was found.
    virtual void writeRow(db::Query &q, bool exists) = 0;
    virtual QString emptyListWarning() const = 0;
    // True (after its warning) when the list row `row` may not be deleted.
    virtual bool deleteRefused(const db::Dataset &d, int row) = 0;
    virtual QString nameOfRow(const db::Dataset &d, int row) const = 0;
    virtual void deleteRow(db::Query &q, const db::Dataset &d, int row) = 0;
    // Rooms start on the grid; the others on the code edit.
    virtual QWidget *firstFocus();
    // Runs before the list first loads (rooms fill their ward list).
    virtual bool beforeFirstLoad() { return true; }

    // A warning with the master's caption; focuses `field` when given.
    void warn(const QString &text, QWidget *field = nullptr);
    // The edit panel's layout: rows 0..2 hold code, name and the display
    // box; a master adds its own fields from row 3 on.
    QGridLayout *editGrid;
    QVBoxLayout *listLayout;
    // Bottom strip, for the output button of wards and rooms.
    void addBottomButton(QPushButton *b);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    bool FblnCopy = true;  // after-scroll copy switched on

private:
    bool m_shown = false;
};
