#pragma once
// What the two bed searches share: the ward list with "全て", the moment to
// the minute, the sortable result grid, and the set-up that stops (after its
// warning) when no ward is shown.

#include "FrmOBaseU.h"
#include "widgets/DBGridEx.h"

#include <QDateTime>
#include <QList>

class QComboBox;
class QGridLayout;
class QTimeEdit;
class TplDateEdit;

class TFrmBedSearch : public TFrmOBase {
    Q_OBJECT
public:
    TFrmBedSearch(QWidget *owner, const QString &caption);

    QComboBox *cmbBYO;       // "全て", then the shown wards (item data BYOCD)
    TplDateEdit *pdeSrcDtm;  // date of the moment
    QTimeEdit *tmeSrcTim;    // its time to the minute
    TDBGridEx *dbgMei;

    QDateTime Moment() const;
    // 0 for "全て".
    int chosenWard() const;

protected:
    // Fills the ward list and sets the server's time to the minute; false
    // (after the warning) when no ward is shown.
    bool initWardsAndMoment();
    // Shows a search result, its first row selected.
    void showRows(const db::Dataset &d);
    // Runs once when the screen first shows.
    virtual void initSearch() = 0;
    virtual QList<double> columnShares() const = 0;
    void resizeGrid();

    QString m_caption;
    QGridLayout *m_grid;  // rows 0 and 1 hold the ward and the moment

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool m_shown = false;
};
