#pragma once
// Pieces of the item-text and permission masters: their white list panel
// and how it follows the selection, the row of evaluation kinds, the picker
// of the item periods, and a write followed by reading the list again.

#include "ItemTextStore.h"

#include <QStringList>
#include <functional>
#include <initializer_list>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QObject;
class QWidget;
class TDBGridEx;

namespace mntmaster {

// The list dbgMei (white, navy selection, no title sort) filling the panel
// pnlMain.
TDBGridEx *listPanel(QWidget *parent, QWidget *&pnlMain);
// Keeps the list's dataset row on the selected line and runs `moved` after
// each move (the owner disconnects in its destructor).
void followSelection(QObject *owner, TDBGridEx *grid, const std::function<void()> &moved);
// The columns' widths as shares of the list's width less its scroll bar.
void shareColumns(TDBGridEx *grid, std::initializer_list<double> shares);
// Makes the first list row `match` accepts current; false when none does.
bool selectRow(TDBGridEx *grid, const std::function<bool(const db::Dataset &, int)> &match);
// Runs `write` on the emptied `q` in one transaction (after a failure
// `failText`; the list is read again all the same), then `reload`; false
// when reading failed (shown).
bool writeAndReload(QWidget *owner, const QString &caption, const QString &failText, db::Query &q,
                    const std::function<void(db::Query &)> &write, const std::function<void()> &reload);
// The group box rdgBKSYU with `kinds` as radio buttons in a row, in `group`
// with ids from 0; the first is checked.
QGroupBox *kindRadios(QWidget *parent, QButtonGroup *group, const QStringList &kinds);
// Reads the item periods into `periods`, then fills cmbKikan with them and
// picks the one of the server's today.
void fillPeriods(QComboBox *cmbKikan, db::Query &q, QList<itemtext::TItemPeriod> &periods);

}  // namespace mntmaster
