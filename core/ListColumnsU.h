#pragma once
// Longest forms of the fields the lists show, by the field's name: the stay
// and evaluation times, the kind labels, and the ward, room, department and
// patient names and numbers up to what their masters accept. A grid column
// of such a field reserves the widest time or label, or widens with the
// widest name or number it lists, so that none is cut in the IPA fonts.

#include "widgets/DBGridEx.h"

#include <QDateTime>

// A date and time whose text is as wide as any (digits are equally wide).
QDateTime LongestDateTime();
// The longest form of a patient's name or reading, and of a ward's, room's
// or department's name, as their masters accept them.
QString LongestPatientName();
QString LongestPlaceName();
QString LongestDepartmentName();
// The evaluation kinds' labels (一般, HCU, ICU …) as a column's candidates.
QVariantList KindLabels();

// `cols` with the longest form of every column whose field is one of those;
// a column that already has one keeps it.
QList<TGridColumn> WithColumnForms(QList<TGridColumn> cols);
