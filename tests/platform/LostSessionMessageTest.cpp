// A screen's own failure message shown while a lost database session is
// being handled gets the plain lost-session text on its next line; any other
// error, or a message shown outside the catch, stays as the screen wrote it.

#include "db/Db.h"
#include "ui/Ui.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The screen's own failure text, used as the message in every case, so each expected text can be
// built by appending a line to it.
const QString kFailed = QStringLiteral("更新に失敗しました。");

// One scenario: raise throws the exception the box is shown inside, message is what the screen
// passes, and shown is what each of the four boxes must end up displaying.
struct Case {
    const char *name;
    std::function<void()> raise;  // empty: shown outside any catch
    QString message;
    QString shown;
};

TEST(LostSessionMessage, AddedOnlyWhileALostSessionIsHandled)
{
    // Fetched once, so the expected texts hold exactly the lines the library appends.
    const QString lost = db::connectionLostText();
    const QString unknown = db::commitUnknownText();
    // A worked example: "lost session" throws 08006 with connectionLostText, so kFailed becomes
    // kFailed + "\r\n" + lost. Plain lost-session texts under 08001 or 57P01 still count. A
    // DbError with other text, a deadlock or a std::runtime_error adds nothing. A message that
    // already ends with the lost line is not given a second one.
    const Case cases[] = {
        {"outside any catch", {}, kFailed, kFailed},
        {"lost session", [] { throw db::DbError(QStringLiteral("08006"), db::connectionLostText()); }, kFailed,
         kFailed + QStringLiteral("\r\n") + lost},
        {"server still down at the next action", [] { throw db::DbError(QStringLiteral("08001"), db::connectionLostText()); },
         kFailed, kFailed + QStringLiteral("\r\n") + lost},
        {"commit without an answer", [] { throw db::DbError(QStringLiteral("57P01"), db::commitUnknownText()); }, kFailed,
         kFailed + QStringLiteral("\r\n") + unknown},
        {"server not reached at login", [] { throw db::DbError(QStringLiteral("08001"), QStringLiteral("could not connect")); },
         kFailed, kFailed},
        {"lock held elsewhere", [] { throw db::DbError(QStringLiteral("55P03"), QStringLiteral("could not obtain lock")); },
         kFailed, kFailed},
        {"deadlock", [] { throw db::DbError(QStringLiteral("40P01"), db::deadlockText()); }, kFailed, kFailed},
        {"no database error", [] { throw std::runtime_error("disk full"); }, kFailed, kFailed},
        {"text that says it already", [] { throw db::DbError(QStringLiteral("08006"), db::connectionLostText()); },
         kFailed + QStringLiteral("\r\n") + lost, kFailed + QStringLiteral("\r\n") + lost},
    };
    // The four reporting calls. Each must follow the same rule, so one case yields four identical
    // texts.
    const std::function<void(const QString &)> boxes[] = {
        [](const QString &t) { Ui::warn(t); },
        [](const QString &t) { Ui::info(t); },
        [](const QString &t) { Ui::error(t); },
        [](const QString &t) { Ui::plain(t); },
    };
    // Each case gets a fresh UiScript, so texts() holds only this case's four messages.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiScript ui;
        for (const auto &box : boxes) {
            // An empty raise means the box is called with no exception being handled.
            if (!c.raise) {
                box(c.message);
                continue;
            }
            // The box is called from inside the catch handler, so the exception is still being
            // handled while the message is shown.
            try {
                c.raise();
            } catch (...) {
                box(c.message);
            }
        }
        // One entry per box, each equal to the expected text.
        EXPECT_EQ(ui.texts(), QStringList(4, c.shown));
    }
}

// A yes/no question asked while a lost session is handled gets no appended line.
TEST(LostSessionMessage, QuestionsStayAsAsked)
{
    UiScript ui;
    try {
        throw db::DbError(QStringLiteral("08006"), db::connectionLostText());
    } catch (...) {
        Ui::confirm(QStringLiteral("もう一度実行しますか？"));
    }
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("もう一度実行しますか？")});
}

TEST(LostSessionMessage, OnlyThePlainTextsCountAsALostSession)
{
    // lostSessionText returns the plain text only when both the code and the text match a lost
    // session.
    EXPECT_EQ(db::lostSessionText(db::DbError(QStringLiteral("08006"), db::connectionLostText())), db::connectionLostText());
    EXPECT_EQ(db::lostSessionText(db::DbError(QStringLiteral("08006"), db::commitUnknownText())), db::commitUnknownText());
    EXPECT_EQ(db::lostSessionText(db::DbError(QStringLiteral("08001"), QStringLiteral("timeout expired"))), QString());
    // The lost-session text under an unrelated code (23505) still yields an empty string, so the
    // text alone is not enough.
    EXPECT_EQ(db::lostSessionText(db::DbError(QStringLiteral("23505"), db::connectionLostText())), QString());
    // An exception that is no DbError yields an empty string.
    EXPECT_EQ(db::lostSessionText(std::runtime_error("x")), QString());
}

}  // namespace
