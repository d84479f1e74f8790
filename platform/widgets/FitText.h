#pragma once
// Controls whose content has a known longest form (an era date, a time, a
// code, a ward or room name up to its column's length) show that form whole
// in the fonts the program loads. The layouts' widths were measured with
// other fonts and the IPA faces are wider, so such a control is sized from
// QFontMetrics of its own font (frame, margins and buttons included) and its
// window grows with it through its layout; the font is never made smaller.
//
// The date, year-month and number edits know their longest form from their
// format or range; a screen declares the others with reserve() or growTo().

#include <QString>

class QFontMetrics;
class QWidget;

namespace fit {

// `n` full-width characters: the widest a name of n characters can be.
QString fullWidth(int n);
// The longest name a text column of `bytes` bytes holds (two bytes to a
// full-width character, as the masters count them).
QString nameOfBytes(int bytes);
// The widest of `texts` in `fm` (the first of equals).
QString widest(const QFontMetrics &fm, const QStringList &texts);

// The width `w` (a line edit, spin box, label or button) needs to show
// `text` whole in its own font, with its frame, margins, buttons and
// indicator.
int widthToShow(const QWidget *w, const QString &text);

// The longest form of `w`: what its class defines (date, year-month and
// number edits, a button's caption) or what a screen declared; empty when
// it has none.
QString longestForm(const QWidget *w);

// Keeps `w` at least as wide as `text` needs, its longest form (a width the
// screen set itself is widened where needed); also when its font or style
// changes later.
void reserve(QWidget *w, const QString &text);
// Declares `text` as the longest form of `w`, a control that widens with its
// text (a label in a layout): nothing is reserved.
void growTo(QWidget *w, const QString &text);
// Whether `w` widens with its text rather than reserving its longest form.
bool growsWithText(const QWidget *w);
// Keeps `w` at the design width `designWidth`, or wider where its longest
// form needs more; also when its font changes later.
void fixWidth(QWidget *w, int designWidth);
// Keeps `w` at least `designWidth` wide and at least as wide as its longest
// form needs, widening a minimum or fixed width the screen set itself (the
// edits that know their own form do this by themselves).
void minWidth(QWidget *w, int designWidth = 0);
// Applies the width rules of `w` again (its longest form changed).
void refresh(QWidget *w);

// Keeps the window `w` at least as large as its layout needs to show every
// control whole, wrapped texts included at its narrowest: a minimum or
// fixed size the screen set itself is widened where needed, whenever the
// layout changes. A window can then neither open nor be dragged smaller
// than its controls.
void keepWindowWhole(QWidget *w);

}  // namespace fit
