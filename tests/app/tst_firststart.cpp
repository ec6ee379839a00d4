#include "app/AppPaths.h"
#include "app/Globals.h"
#include "app/UserSettings.h"
#include "app/gui/FrmFirstStart.h"
#include "app/start/FirstStart.h"
#include "app/start/MduMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHome.h"
#include "ui/MsgBox.h"
#include "ui/gui/ModalSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using FirstStart::Kind;

// The first start: what each choice makes, which server seats it accepts, and the question itself.
class TestFirstStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void choiceMakesInstallation_data();
    void choiceMakesInstallation();
    void serverSeatChecked_data();
    void serverSeatChecked();
    void question_data();
    void question();
};

namespace {
const QString kAddress = QStringLiteral("postgresql://zk-server:5432/zelkova");

int customers(const QString& mainFile)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(mainFile);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM 고객")) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}
} // namespace

void TestFirstStart::cleanup()
{
    DestroyApp();
    SetModalHandler({});
}

void TestFirstStart::choiceMakesInstallation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<bool>("made");
    QTest::addColumn<int>("customerRows");     // -1: no main database file
    QTest::addColumn<QString>("mainLocation"); // "" = the new folder's dbMain.mdb
    QTest::addColumn<QString>("csType");

    QTest::newRow("demo") << int(Kind::Demo) << QString() << false << true << 300 << QString() << "0";
    QTest::newRow("empty") << int(Kind::Empty) << QString() << false << true << 0 << QString() << "0";
    QTest::newRow("server seat") << int(Kind::Server) << kAddress << false << true << -1 << kAddress << "1";
    QTest::newRow("folder already there")
        << int(Kind::Demo) << QString() << true << false << -1 << QString() << "1";
    QTest::newRow("server address unusable") << int(Kind::Server) << QStringLiteral("zk-server/zelkova")
                                             << false << false << -1 << QString() << "1";
}

void TestFirstStart::choiceMakesInstallation()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(bool, folderThere);
    QFETCH(bool, made);
    QFETCH(int, customerRows);
    QFETCH(QString, mainLocation);
    QFETCH(QString, csType);

    TestHome home;
    const QString folder = home.path() + QStringLiteral("/fresh");
    AppPaths::SetProgramFolder(folder);
    // Settings left by an earlier installation elsewhere.
    UserSettings::Save(QStringLiteral("DB경로"), home.path() + QStringLiteral("/old/DBS"));
    UserSettings::Save(QStringLiteral("DataBaseMain"), home.path() + QStringLiteral("/old/DBS/dbMain.mdb"));
    UserSettings::Save(QStringLiteral("CSType"), QStringLiteral("1"));
    if (folderThere) {
        QVERIFY(QDir().mkpath(folder));
        QFile kept(folder + QStringLiteral("/kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
    }
    QCOMPARE(FirstStart::Needed(), !folderThere);

    FirstStart::Request request{Kind(kind), address, QStringLiteral("3")};
    int lastPercent = -1;
    QString error;
    const bool ok = FirstStart::Create(
        request, [&](int percent, const QString&) { lastPercent = percent; }, &error);
    QCOMPARE(ok, made);
    if (!made) {
        QVERIFY(!error.isEmpty());
        // Nothing made, nothing of the operator's removed.
        QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/kept.txt")), folderThere);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/DBS")));
        QCOMPARE(UserSettings::Get(QStringLiteral("CSType")), csType);
        return;
    }
    QCOMPARE(lastPercent, 100);
    const QString mainFile = folder + QStringLiteral("/DBS/dbMain.mdb");
    QCOMPARE(QFileInfo::exists(mainFile), customerRows >= 0);
    if (customerRows >= 0)
        QCOMPARE(customers(mainFile) > 0, customerRows > 0);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/DBS/dbReport_SRC.mdb")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/DBS/dbPost.mdb")));
    QCOMPARE(UserSettings::Get(QStringLiteral("DB경로")), folder + QStringLiteral("/DBS"));
    QCOMPARE(UserSettings::Get(QStringLiteral("DataBaseMain")),
             mainLocation.isEmpty() ? mainFile : mainLocation);
    QCOMPARE(UserSettings::Get(QStringLiteral("CSType")), csType);
    if (Kind(kind) == Kind::Server) {
        QCOMPARE(UserSettings::Get(QStringLiteral("Terminal_ID")), QStringLiteral("3"));
        return;
    }
    // The start goes on from here without a word.
    ScriptedPrompter p;
    QVERIFY(InitApp(ShowFound()));
    QCOMPARE(p.count(), 0);
}

void TestFirstStart::serverSeatChecked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("host, port, database") << kAddress << "1" << true;
    QTest::newRow("default port") << "postgresql://10.0.0.5/zelkova"
                                  << "9" << true;
    QTest::newRow("socket folder") << "postgresql:///zelkova?host=/run/postgresql&user=zk"
                                   << "2" << true;
    QTest::newRow("no database name") << "postgresql://zk-server:5432/"
                                      << "1" << false;
    QTest::newRow("not postgresql") << "http://zk-server/zelkova"
                                    << "1" << false;
    QTest::newRow("unknown setting") << "postgresql://zk-server/zelkova?colour=blue"
                                     << "1" << false;
    QTest::newRow("password in address") << "postgresql://zk:secret@zk-server/zelkova"
                                         << "1" << false;
    QTest::newRow("empty") << ""
                           << "1" << false;
    QTest::newRow("terminal 0") << kAddress << "0" << false;
    QTest::newRow("terminal missing") << kAddress << "" << false;
    QTest::newRow("terminal two digits") << kAddress << "12" << false;
}

void TestFirstStart::serverSeatChecked()
{
    QFETCH(QString, address);
    QFETCH(QString, terminal);
    QFETCH(bool, accepted);
    QCOMPARE(FirstStart::Check({Kind::Server, address, terminal}).isEmpty(), accepted);
}

void TestFirstStart::question_data()
{
    QTest::addColumn<int>("choice"); // -1: the operator ends instead
    QTest::addColumn<bool>("made");

    QTest::newRow("empty installation") << int(Kind::Empty) << true;
    QTest::newRow("ended") << -1 << false;
}

void TestFirstStart::question()
{
    QFETCH(int, choice);
    QFETCH(bool, made);
    TestHome home;
    const QString folder = home.path() + QStringLiteral("/fresh");
    AppPaths::SetProgramFolder(folder);
    ScriptedPrompter p;
    SetModalHandler([choice](QDialog* dialog) {
        auto* question = qobject_cast<FrmFirstStart*>(dialog);
        if (!question || choice < 0)
            return int(QDialog::Rejected);
        question->optKind(Kind(choice))->setChecked(true);
        return question->Start() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QString what;
    QCOMPARE(FrmFirstStart::Offer(&what), made);
    QCOMPARE(QFileInfo::exists(folder), made);
    QCOMPARE(what.isEmpty(), !made);
    QCOMPARE(p.count(), 0);
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
