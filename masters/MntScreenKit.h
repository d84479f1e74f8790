#pragma once
// Pieces of the item-text and permission masters: their white list panel,
// the row of evaluation kinds and the picker of the item periods.

#include "ItemTextStore.h"

#include <QStringList>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QWidget;
class TDBGridEx;

namespace mntmaster {

// The list dbgMei (white, navy selection, no title sort) filling the panel
// pnlMain.
TDBGridEx *listPanel(QWidget *parent, QWidget *&pnlMain);
// The group box rdgBKSYU with `kinds` as radio buttons in a row, in `group`
// with ids from 0; the first is checked.
QGroupBox *kindRadios(QWidget *parent, QButtonGroup *group, const QStringList &kinds);
// Reads the item periods into `periods`, then fills cmbKikan with them and
// picks the one of the server's today.
void fillPeriods(QComboBox *cmbKikan, db::Query &q, QList<itemtext::TItemPeriod> &periods);

}  // namespace mntmaster
