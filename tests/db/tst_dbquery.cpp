#include "db/DbError.h"
#include "db/ServerAddress.h"
#include "db/modDBQuery.h"
#include "support/DbFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/TestRows.h"

#include <QTest>

// The query helpers against a real database file of the installation's layout.
class TestDbQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void openQueryCountsExactly();
    void firstValueAndExec();
    void execErrorIsNotSuccess();
    void nextNumber();
    void nextCode_data();
    void nextCode();
    void nextCodeOverflowShowsMessage();
    void checkDup_data();
    void checkDup();
    void searchClauses_data();
    void searchClauses();
    void quotesSurviveRoundTrip();
    void relationshipRefusesDelete();
    void openRecordsetErrorMessages();
    void transactionsNestAndRollBack();
    void sqlNumberAndVal_data();
    void sqlNumberAndVal();
    void serverAddresses_data();
    void serverAddresses();
    void checkReportsDrift();

private:
    DbFixture* m_db = nullptr;
};

void TestDbQuery::init()
{
    m_db = new DbFixture;
}

void TestDbQuery::cleanup()
{
    delete m_db;
    m_db = nullptr;
}

using Rows::addCustomer;

void TestDbQuery::openQueryCountsExactly()
{
    for (int i = 1; i <= 37; ++i)
        addCustomer(QStringLiteral("0%1").arg(i, 7, 10, QLatin1Char('0')),
                    QStringLiteral("02-111-%1").arg(i));
    Recordset rs;
    QCOMPARE(OpenQuery(rs, "SELECT * FROM 고객 ORDER BY 코드"), 37);
    QCOMPARE(rs.text("코드"), QStringLiteral("00000001"));
    QCOMPARE(rs.text("전화1"), QStringLiteral("02-111-1"));
    int seen = 0;
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext())
        ++seen;
    QCOMPARE(seen, 37);
    CloseObject(rs);
    QCOMPARE(rs.state(), int(Recordset::Closed));
    QCOMPARE(OpenQuery(rs, "SELECT * FROM 고객 WHERE 코드 = 'none'"), 0);
    QVERIFY(rs.EOF_());
}

void TestDbQuery::firstValueAndExec()
{
    QVERIFY(GetFirstValue("SELECT 코드 FROM 고객").isNull());
    addCustomer("00000001", "02-1234-5678");
    addCustomer("00000002", "02-1234-5678");
    QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM 고객").toInt(), 2);
    QCOMPARE(ExecSQL("UPDATE 고객 SET 메모 = 'm' WHERE 전화1 = '02-1234-5678'"), 2);
    QCOMPARE(ExecSQL("UPDATE 고객 SET 메모 = 'm' WHERE 코드 = 'x'"), 0);
    QCOMPARE(CountRows("고객"), 2);
    QCOMPARE(CountRows("고객", "코드 = '00000002'"), 1);
}

void TestDbQuery::execErrorIsNotSuccess()
{
    ScriptedPrompter p;
    addCustomer("00000001", "1");
    // Duplicate key: the engine refuses; the caller must not see 0 rows as "nothing to do".
    QCOMPARE(ExecSQL("INSERT INTO 고객 (코드) VALUES ('00000001')"), -1);
    QVERIFY(p.lastText().startsWith(
        QStringLiteral("자료를 저장하지 못했습니다. 목록을 새로 읽은 뒤 다시 하세요.\r\n"
                       "오류번호 : -2147467259\r\n")));
    QVERIFY_THROWS_EXCEPTION(DbException, GetFirstValue("SELECT nosuch FROM 고객"));
    try {
        CountRows("없는표");
        QFAIL("no exception");
    } catch (const DbException& e) {
        QCOMPARE(e.info().number, DbErr::kSyntax);
    }
}

void TestDbQuery::nextNumber()
{
    QCOMPARE(NextNumber("주문내역", "순번", "주문번호 = 'x'"), 1);
    ExecSQL("INSERT INTO 가맹점 (코드, 상호) VALUES ('1', 's')");
    addCustomer("00000001", "1");
    ExecSQL("INSERT INTO 취급메뉴 (메뉴명, 가맹점코드, 판매단가) VALUES ('m', '1', 1000)");
    ExecSQL("INSERT INTO 주문 (주문번호, 고객코드, 가맹점코드) VALUES ('2612080001', '00000001', '1')");
    for (int i : {1, 2, 7})
        QCOMPARE(ExecSQL(QStringLiteral(
                             "INSERT INTO 주문내역 (주문번호, 순번, 주문메뉴) VALUES ('2612080001', %1, 1)")
                             .arg(i)),
                 1);
    QCOMPARE(NextNumber("주문내역", "순번", "주문번호 = '2612080001'"), 8);
    QCOMPARE(NextNumber("주문내역", "순번", "주문번호 = 'other'"), 1);
}

void TestDbQuery::nextCode_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table") << QStringList{} << 8 << "1"
                                 << ""
                                 << "10000001";
    QTest::newRow("empty prefix width 5") << QStringList{} << 5 << ""
                                          << ""
                                          << "00001";
    QTest::newRow("next of terminal") << QStringList{"10000001", "10000009", "20000050"} << 8 << "1"
                                      << ""
                                      << "10000010";
    QTest::newRow("other terminal untouched") << QStringList{"10000001", "20000050"} << 8 << "2"
                                              << ""
                                              << "20000051";
    QTest::newRow("condition narrows") << QStringList{"10000001", "10000005"} << 8 << "1"
                                       << "메모 = 'keep'"
                                       << "10000002";
    QTest::newRow("underscore in a prefix is no wildcard") << QStringList{"1_000001", "1a000009"} << 8 << "1_"
                                                           << ""
                                                           << "1_000002";
    QTest::newRow("order number per date and terminal")
        << QStringList{"26120810", "26120811"} << 8 << "261208"
        << ""
        << "26120812";
}

void TestDbQuery::nextCode()
{
    QFETCH(QStringList, existing);
    QFETCH(int, width);
    QFETCH(QString, prefix);
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    for (const QString& code : existing) {
        const QString memo = code == QLatin1String("10000001") ? "keep" : "";
        ExecSQL("INSERT INTO 고객 (코드, 메모) VALUES ('" + code + "', '" + memo + "')");
    }
    QCOMPARE(NextCode("고객", "코드", width, prefix, condition), expected);
}

void TestDbQuery::nextCodeOverflowShowsMessage()
{
    ScriptedPrompter p;
    ExecSQL("INSERT INTO 고객 (코드) VALUES ('19999999')");
    QCOMPARE(NextCode("고객", "코드", 8, "1"), QString());
    QCOMPARE(p.lastText(), QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다."));
    QCOMPARE(NextCode("고객", "코드", 8, "2"), QStringLiteral("20000001"));
}

void TestDbQuery::checkDup_data()
{
    QTest::addColumn<int>("kind"); // 0 value, 1 any, 2 joined
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("answer"); // -1 none expected, else MsgAnswer
    QTest::addColumn<bool>("expected");
    QTest::newRow("value absent") << 0 << "02-999-9999" << true << -1 << false;
    QTest::newRow("value present no ask") << 0 << "02-555-1234" << false << -1 << true;
    QTest::newRow("value present, Yes registers")
        << 0 << "02-555-1234" << true << int(MsgAnswer::Yes) << false;
    QTest::newRow("value present, No stops") << 0 << "02-555-1234" << true << int(MsgAnswer::No) << true;
    QTest::newRow("any column") << 1 << "010-1111-2222" << false << -1 << true;
    QTest::newRow("any column absent") << 1 << "010-0000-0000" << false << -1 << false;
    QTest::newRow("joined address with quote") << 2 << "O'Neil 길 2층" << false << -1 << true;
    QTest::newRow("joined address differs") << 2 << "O'Neil 길 3층" << false << -1 << false;
}

void TestDbQuery::checkDup()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(bool, ask);
    QFETCH(int, answer);
    QFETCH(bool, expected);
    ScriptedPrompter p;
    if (answer >= 0)
        p.answer(MsgAnswer(answer));
    ExecSQL("INSERT INTO 고객 (코드, 전화1, 전화2, 주소1, 주소2) VALUES ('10000001', '02-555-1234', "
            "'010-1111-2222', 'O''Neil 길', '2층')");
    bool dup = false;
    if (kind == 0)
        dup = CheckDupValue("고객", "전화1", value, "", ask, "전화번호");
    else if (kind == 1)
        dup = CheckDupAny("고객", {"전화1", "전화2", "전화3", "전화4"}, value, "", ask, "전화번호");
    else
        dup = CheckDupJoined("고객", {"주소1", "주소2"}, value, "코드 <> 'x'", ask, "주소");
    QCOMPARE(dup, expected);
    QCOMPARE(p.count(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(p.lastTitle(), QStringLiteral("동일 전화번호 발견"));
        QCOMPARE(p.lastText(),
                 "『" + value + "』는 이미 등록된 전화번호입니다.\r\n\r\n그래도, 등록하시겠습니까?");
        QCOMPARE(p.shown().last().request.defaultAnswer, MsgAnswer::No);
    }
}

void TestDbQuery::searchClauses_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two columns contains") << "상호명,대표자명"
                                          << "*s*: 검색어를 포함"
                                          << "x"
                                          << "(상호명 LIKE '%x%' OR 대표자명 LIKE '%x%')";
    QTest::newRow("starts") << "상호"
                            << "s* : 검색어로 시작"
                            << "김"
                            << "상호 LIKE '김%'";
    QTest::newRow("ends") << "전화1"
                          << "*s : 검색어로 종료"
                          << "5678"
                          << "전화1 LIKE '%5678'";
    QTest::newRow("equals quoted") << "메모"
                                   << "=  : 검색어와 일치"
                                   << "it's"
                                   << "메모 = 'it''s'";
    QTest::newRow("percent and quote, two columns")
        << "상호명,대표자명"
        << "*s*: 검색어를 포함"
        << "50%'s"
        << "(상호명 LIKE '%50\\%''s%' ESCAPE '\\' OR 대표자명 LIKE '%50\\%''s%' ESCAPE '\\')";
    QTest::newRow("underscore starts") << "상호"
                                       << "s* : 검색어로 시작"
                                       << "a_b"
                                       << "상호 LIKE 'a\\_b%' ESCAPE '\\'";
    QTest::newRow("backslash ends") << "전화1"
                                    << "*s : 검색어로 종료"
                                    << "1\\2"
                                    << "전화1 LIKE '%1\\\\2' ESCAPE '\\'";
    QTest::newRow("equals leaves wildcards alone") << "메모"
                                                   << "=  : 검색어와 일치"
                                                   << "5%_"
                                                   << "메모 = '5%_'";
    QTest::newRow("unknown mode") << "메모"
                                  << "??"
                                  << "x"
                                  << "메모";
}

void TestDbQuery::searchClauses()
{
    QFETCH(QString, columns);
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MakeSearchWhere(columns, mode, text), expected);
}

void TestDbQuery::quotesSurviveRoundTrip()
{
    const QString memo = QStringLiteral("김's 치킨 'best' ''");
    QCOMPARE(ExecSQL("INSERT INTO 고객 (코드, 메모) VALUES ('1', '" + SQLQuote(memo) + "')"), 1);
    QCOMPARE(GetFirstValue("SELECT 메모 FROM 고객 WHERE 메모 = '" + SQLQuote(memo) + "'").toString(), memo);
    Recordset rs;
    QCOMPARE(OpenQuery(rs, "SELECT * FROM 고객 WHERE " + MakeSearchWhere("메모,주소1", "*s*", "'s 치")), 1);
}

void TestDbQuery::relationshipRefusesDelete()
{
    ScriptedPrompter p;
    ExecSQL("INSERT INTO 가맹점 (코드, 상호) VALUES ('1', 's')");
    addCustomer("10000001", "1");
    ExecSQL("INSERT INTO 취급메뉴 (메뉴명, 가맹점코드, 판매단가) VALUES ('m', '1', 1000)");
    QCOMPARE(
        ExecSQL("INSERT INTO 주문 (주문번호, 고객코드, 가맹점코드) VALUES ('2612081001', '10000001', '1')"),
        1);
    QCOMPARE(ExecSQL("INSERT INTO 주문내역 (주문번호, 순번, 주문메뉴) VALUES ('2612081001', 1, 1)"), 1);
    // An order for an unknown customer is refused too.
    QCOMPARE(
        ExecSQL("INSERT INTO 주문 (주문번호, 고객코드, 가맹점코드) VALUES ('2612081002', 'nobody', '1')"),
        -1);
    const DbConnection::ExecResult r = gMainConn.exec("DELETE FROM 고객 WHERE 코드 = '10000001'");
    QVERIFY(!r.ok);
    QCOMPARE(r.error.number, DbErr::kUnspecified);
    QVERIFY(!gMainConn.exec("DELETE FROM 취급메뉴 WHERE 코드 = 1").ok);
    // The order's lines go with the order.
    QCOMPARE(ExecSQL("DELETE FROM 주문 WHERE 주문번호 = '2612081001'"), 1);
    QCOMPARE(CountRows("주문내역"), 0);
    QCOMPARE(ExecSQL("DELETE FROM 고객 WHERE 코드 = '10000001'"), 1);
}

void TestDbQuery::openRecordsetErrorMessages()
{
    ScriptedPrompter p;
    Recordset rs;
    QCOMPARE(OpenQuery(rs, "SELEC * FROM 고객"), -1);
    // Korean title and sentence; the statement goes to the log.
    QCOMPARE(p.lastTitle(), QStringLiteral("자료 조회 오류"));
    QVERIFY(p.lastText().startsWith(
        QStringLiteral("자료를 읽지 못했습니다. 데이터베이스가 이 프로그램의 판과 맞는지")));
    QVERIFY(p.lastText().contains(
        QStringLiteral("\r\n오류번호 : -2147217900\r\n오류내용 : 데이터베이스가 프로그램의 "
                       "명령을 처리하지 못했습니다.\r\n")));
    DbConnection closed;
    QVERIFY(!OpenRecordset(closed, rs, "SELECT 1"));
    QCOMPARE(p.lastTitle(), QStringLiteral("MDB 오류"));
    QCOMPARE(
        p.lastText(),
        QStringLiteral("Data Base MDB가 선언되지 않았습니다. 잠시 후 다시 하고, 계속되면 프로그램을 다시 "
                       "시작하세요.\r\n오류번호 : 91\r\n오류내용 : 데이터베이스가 열려 있지 않습니다."));
}

void TestDbQuery::transactionsNestAndRollBack()
{
    {
        DbTransaction outer(gMainConn);
        QVERIFY(outer.active());
        addCustomer("1", "a");
        {
            DbTransaction inner(gMainConn);
            addCustomer("2", "b");
            QVERIFY(inner.commit());
        }
        QVERIFY(outer.commit());
    }
    QCOMPARE(CountRows("고객"), 2);
    {
        DbTransaction outer(gMainConn);
        addCustomer("3", "c");
        {
            DbTransaction inner(gMainConn);
            addCustomer("4", "d");
            // leaving without commit dooms the whole unit
        }
        QVERIFY(!outer.commit());
    }
    QCOMPARE(CountRows("고객"), 2);
    QCOMPARE(gMainConn.transactionDepth(), 0);

    // An injected failure in the middle of a unit leaves nothing of it behind.
    ScriptedPrompter p;
    gMainConn.setFaultInjector([](const QString& sql) -> std::optional<ErrInfo> {
        if (sql.contains(QStringLiteral("현포인트 = 현포인트")))
            return ErrInfo{DbErr::kUnspecified, QStringLiteral("injected")};
        return std::nullopt;
    });
    {
        DbTransaction t(gMainConn);
        QCOMPARE(ExecSQL("UPDATE 고객 SET 메모 = 'x' WHERE 코드 = '1'"), 1);
        QCOMPARE(ExecSQL("UPDATE 고객 SET 현포인트 = 현포인트 + 5 WHERE 코드 = '1'"), -1);
    }
    gMainConn.setFaultInjector({});
    QCOMPARE(GetFirstValue("SELECT 메모 FROM 고객 WHERE 코드 = '1'").toString(), QString());
}

void TestDbQuery::sqlNumberAndVal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("sql");
    QTest::newRow("whole") << 1500.0 << "1500";
    QTest::newRow("negative fraction") << -432.25 << "-432.25";
    QTest::newRow("tiny, no exponent") << 0.000007 << "0.000007";
    QTest::newRow("large, no exponent") << 12345678901.0 << "12345678901";
}

void TestDbQuery::sqlNumberAndVal()
{
    QFETCH(double, value);
    QFETCH(QString, sql);
    QCOMPARE(SqlNumber(value), sql);
    QCOMPARE(Val(sql), value);
    QCOMPARE(Val(" 12ab"), 12.0);
    QCOMPARE(Val(""), 0.0);
}

void TestDbQuery::serverAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("connection"); // libpq's keywords; "" when refused
    QTest::addColumn<QString>("text");       // describe(), or the start of the refusal
    QTest::newRow("one host") << "postgresql://127.0.0.1:1/zkc_none?connect_timeout=3"
                              << "host='127.0.0.1' port='1' dbname='zkc_none' connect_timeout='3'"
                              << "서버 127.0.0.1, 포트 1, 데이터베이스 zkc_none";
    QTest::newRow("two hosts, the writable one")
        << "postgresql://db1,db2/zelkova?target_session_attrs=read-write"
        << "host='db1,db2' port='5432' dbname='zelkova' target_session_attrs='read-write'"
        << "서버 db1:5432, db2:5432, 데이터베이스 zelkova";
    QTest::newRow("a port per host") << "postgresql://zk@db1:5432,[::1]:5433/zelkova"
                                     << "host='db1,::1' port='5432,5433' dbname='zelkova' user='zk'"
                                     << "서버 db1:5432, ::1:5433, 데이터베이스 zelkova";
    QTest::newRow("two socket folders")
        << "postgresql:///zelkova?host=/a/socket,/b/"
           "socket&port=5441,5442&user=zelkova&target_session_attrs=read-write"
        << "host='/a/socket,/b/socket' port='5441,5442' dbname='zelkova' user='zelkova' "
           "target_session_attrs='read-write'"
        << "서버 /a/socket:5441, /b/socket:5442, 데이터베이스 zelkova";
    QTest::newRow("ports do not match hosts") << "postgresql://a,b/db?port=1,2,3"
                                              << ""
                                              << "서버 주소를 쓸 수 없습니다: 서버마다 포트를";
    QTest::newRow("empty host") << "postgresql://db1,/db"
                                << ""
                                << "서버 주소를 쓸 수 없습니다: 서버 이름이";
    QTest::newRow("bad port") << "postgresql://db1:99999,db2/db"
                              << ""
                              << "서버 주소를 쓸 수 없습니다: 포트 번호";
    QTest::newRow("password") << "postgresql://zk:secret@db1,db2/db"
                              << ""
                              << "서버 주소를 쓸 수 없습니다: 암호는";
}

void TestDbQuery::serverAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, connection);
    QFETCH(QString, text);
    ServerAddress a;
    QString error;
    QCOMPARE(ServerAddress::Parse(address, &a, &error), !connection.isEmpty());
    if (connection.isEmpty()) {
        QVERIFY2(error.startsWith(text), qPrintable(error));
        return;
    }
    QCOMPARE(a.connectionString(), connection);
    QCOMPARE(a.describe(), text);
    // Written out again (as for another database), the address names the same servers.
    ServerAddress again;
    QVERIFY(ServerAddress::Parse(a.withDatabase(a.databaseName()), &again, &error));
    QCOMPARE(again.connectionString(), connection);
}

// zelkova-db check recomputes the running totals on either engine, names what drifted and leaves it.
void TestDbQuery::checkReportsDrift()
{
    Rows::addStore("S1", "가게", 1000, 1000);
    addCustomer("00000001", "02-111-1111", 70);
    Rows::exec("INSERT INTO 서비스 (고객코드, 서비스일, 차감포인트) VALUES ('00000001', '2026-12-01', 10)");
    Rows::exec("UPDATE 고객 SET 현포인트 = 60");
    const QString where = TestDatabase::OnServer() ? m_db->mainFile : m_db->home.programFolder();
    QString report;
    QVERIFY2(DbTool::Check(where, &report), qPrintable(report));
    Rows::exec("UPDATE 가맹점 SET 현잔액 = 1001.5");
    Rows::exec("UPDATE 고객 SET 현포인트 = 70");
    const QString before = TestDatabase::MainSnapshot();
    QVERIFY(!DbTool::Check(where, &report));
    QVERIFY2(
        report.contains(
            "가맹점 잔액: S1 현잔액 1001.50, 계산값 1000.00\n고객 포인트: 00000001 현포인트 70, 계산값 60"),
        qPrintable(report));
    QCOMPARE(DbTool::Run({"check", where}), 2);
    QCOMPARE(TestDatabase::MainSnapshot(), before);
}

QTEST_GUILESS_MAIN(TestDbQuery)
#include "tst_dbquery.moc"
