#pragma once
// A database with a user of each rank, the rights the installer ships and
// real logins through the login dialog, for the main-menu and rights tests.

#include "StartupTestUtil.h"

#include "CoreDbTest.h"
#include "FrmMainMenuU.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

namespace startuptest {

// Lowest rank of each main-menu button as the installer ships it.
inline const int kShippedRank[25] = {-1, 2, 1, 1, 1, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};

inline QString bname(int i) { return QStringLiteral("bbtn%1").arg(i, 2, 10, QLatin1Char('0')); }

class MenuTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        prepareUserTable(service);
        seedUser(service, QStringLiteral("admin"), pwhash::hash(QStringLiteral("mofu")), QStringLiteral("初期管理者"), 2);
        seedUser(service, QStringLiteral("clerk"), pwhash::hash(QStringLiteral("c1")), QStringLiteral("更新 太郎"), 1);
        seedUser(service, QStringLiteral("nurse"), pwhash::hash(QStringLiteral("n1")), QStringLiteral("看護 花子"), 0);
        InitAppPath();
        QDir(gstrAppPath).removeRecursively();
        EnsureAppFolder();
        setRights(shippedRights());
    }
    static QList<int> shippedRights() { return QList<int>(std::begin(kShippedRank) + 1, std::end(kShippedRank)); }
    // Rows 1..n of group 10 with the given ranks; -1 leaves a number out.
    void setRights(const QList<int> &ranks)
    {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10"));
        for (int i = 0; i < ranks.size(); ++i)
            if (ranks[i] >= 0)
                setRight(i + 1, ranks[i]);
    }
    void setRight(int no, int rank)
    {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = %1").arg(no));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_BCTRL\" (\"GRP\", \"NO\", \"KNAME\", \"RANK\")"
                            " VALUES (10, %1, 'x', %2)")
                 .arg(no)
                 .arg(rank));
    }
    void setSystem(int code, const QString &num1)
    {
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = %1").arg(code));
        if (!num1.isEmpty())
            exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\") VALUES (%1, %2)").arg(code).arg(num1));
    }
    // The login dialog of the main menu answers with this ID and password.
    void answerLogins(const QString &id, const QString &pw)
    {
        ui.onModal = [id, pw](QDialog *d) {
            return playDialog<TFrmLogin>(d, [&](TFrmLogin &f) { typeLogin(f, id, pw); });
        };
    }
    // ID and password of the seeded user of `rank`.
    static std::pair<QString, QString> userOfRank(int rank)
    {
        static const std::pair<QString, QString> users[] = {{QStringLiteral("nurse"), QStringLiteral("n1")},
                                                            {QStringLiteral("clerk"), QStringLiteral("c1")},
                                                            {QStringLiteral("admin"), QStringLiteral("mofu")}};
        return users[rank];
    }
    // The user of `rank` logs in on `m`: the first login of its start, or
    // 管理 → 別ユーザーでログイン once it runs.
    void logIn(TFrmMainMenu &m, int rank, bool first)
    {
        const auto [id, pw] = userOfRank(rank);
        answerLogins(id, pw);
        if (first)
            ASSERT_TRUE(m.InitMainMenu());
        else
            m.miLogInClick();
        ASSERT_EQ(gintUserRank, rank);
        ASSERT_EQ(gstrUserID, id);
    }
    QStringList enabledButtons(TFrmMainMenu &m)
    {
        QStringList r;
        for (int i = 1; i <= 24; ++i)
            if (m.button(bname(i))->isEnabled())
                r << bname(i);
        return r;
    }

    UiScript ui;
};

}  // namespace startuptest
