#pragma once
// Longest forms of the fields the lists show, by the field's name: the stay
// and evaluation times, the kind labels, and the ward, room, department and
// patient names and numbers up to what their masters accept. A grid column
// of such a field reserves the widest time or label, or widens with the
// widest name or number it lists, so that none is cut in the IPA fonts.

#include "widgets/DBGridEx.h"

// `cols` with the longest form of every column whose field is one of those;
// a column that already has one keeps it.
QList<TGridColumn> WithColumnForms(QList<TGridColumn> cols);
