#pragma once
#include <QLineEdit>

// Whole-number edit: digits only (a leading minus when the range allows it),
// right-aligned; the value 0 shows as a blank field and a blank reads as 0.
class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget *parent = nullptr);

    int value() const;
    void setValue(int v);
    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // 64-bit mode: a range beyond int. value() then reads the value cut to
    // the int range; value64() and setValue64() carry it whole.
    void setRange64(qint64 minimum, qint64 maximum);
    qint64 value64() const;
    void setValue64(qint64 v);

    // The widest number of the range (and of the maximum length); the edit
    // is never narrower than it needs.
    QString longestText() const;

Q_SIGNALS:
    void valueChanged(int v);
    // The focus left the field (see widgets::changesField).
    void exited();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void updateValidator();
    int m_min = 0;
    int m_max = 999999999;
    bool m_wide = false;
    qint64 m_min64 = 0;
    qint64 m_max64 = 0;
};
