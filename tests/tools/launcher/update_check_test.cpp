// The fetcher and the update check against a server of the test's own on 127.0.0.1: a reply
// is data only with a success status, a download has bounds, and TLS is verified.
#include "launcher/update_check.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include "launcher/web_data.h"
#include "tools_test_support.h"

namespace launcher {
namespace {

// The name is relative to the test data folder, which is compiled in as a string literal.
QByteArray ReadData(const char* name) {
  QFile file(QStringLiteral(LAUNCHER_TEST_DATA "/") + QLatin1String(name));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// Answers every request with one status and body; or, when `silent`, never answers. With
// `tls`, speaks TLS with the self-signed certificate of the test data.
class TestServer final : public QTcpServer {
 public:
  // With no port given, the system picks a free one, so tests can run side by side; Url() and
  // Host() read it back from serverPort().
  explicit TestServer(bool tls = false) : tls_(tls) { listen(QHostAddress::LocalHost); }

  QString Url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(serverPort())
        .arg(path);
  }
  QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

  // The status, body and `silent` are read when a request arrives, not when the server is made, so
  // a test sets them before it starts the fetch.
  int status = 200;
  QByteArray body;
  bool silent = false;
  QStringList paths;  // of the requests that arrived
  // Counts a connection as soon as it is accepted, before any TLS handshake, so a client that
  // breaks off the handshake shows up here but not in `paths`.
  int connections = 0;

 protected:
  // Takes over from QTcpServer's own handling, which would create a plain QTcpSocket; the raw
  // descriptor is needed to put a QSslSocket on it. Each socket is a child of the server and so
  // goes with it at the latest.
  void incomingConnection(qintptr descriptor) override {
    ++connections;
    QTcpSocket* socket = nullptr;
    if (tls_) {
      auto* secure = new QSslSocket(this);
      secure->setSocketDescriptor(descriptor);
      // The certificate and key have to be in place before startServerEncryption(), as the
      // handshake presents them.
      secure->setLocalCertificate(QSslCertificate(ReadData("localhost.crt")));
      secure->setPrivateKey(QSslKey(ReadData("localhost.key"), QSsl::Rsa));
      secure->startServerEncryption();
      socket = secure;
    } else {
      socket = new QTcpSocket(this);
      socket->setSocketDescriptor(descriptor);
    }
    // A request may arrive in several pieces, so they are gathered here. The handler's copy of the
    // pointer keeps the buffer alive as long as the connection.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
      request->append(socket->readAll());
      // The blank line ends the headers, and a GET has nothing after it. A silent server still
      // reads the request but leaves the socket open without an answer, so the client has to give
      // up by itself.
      if (!request->contains("\r\n\r\n") || silent) return;
      // The first line reads like "GET /update.ver HTTP/1.1", so the second word is the path. A
      // request to a silent server is not listed.
      paths << QString::fromLatin1(request->split(' ').value(1));
      socket->write(QStringLiteral("HTTP/1.1 %1 Status\r\nContent-Length: %2\r\n"
                                   "Connection: close\r\n\r\n")
                        .arg(status)
                        .arg(body.size())
                        .toLatin1() +
                    body);
      // Closes only after the bytes still waiting have been written, so the body is not cut short.
      socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

 private:
  bool tls_;
};

// What one run of a fetcher delivered.
struct FetchRun {
  // Connects first, then starts the fetcher and waits, so the results are complete once the object
  // exists. The handlers point to this object and stay connected as long as the fetcher lives: use
  // one FetchRun for each fetcher and do not start the fetcher again after the run is gone.
  explicit FetchRun(WebData& fetcher) {
    QObject::connect(&fetcher, &WebData::Data, &fetcher,
                     [this](int item, const QString& text) { data << qMakePair(item, text); });
    QObject::connect(&fetcher, &WebData::CollectError, &fetcher,
                     [this](int item, int code) { errors << qMakePair(item, code); });
    QObject::connect(&fetcher, &WebData::CollectDone, &fetcher, [this] { done = true; });
    EXPECT_TRUE(fetcher.ThreadCollectData());
    // Waits for the end of the whole run, not for the first result, since a run with several items
    // reports several.
    toolstest::RunUntil([this] { return done; });
  }
  QList<QPair<int, QString>> data;
  QList<QPair<int, int>> errors;
  bool done = false;
};

// The other fields keep their defaults: without delimiters the whole body becomes the data.
WebData::Item ItemFor(const QString& url) {
  WebData::Item item;
  item.url = url;
  return item;
}

TEST(WebDataTest, OnlyASuccessfulReplyWithinItsBoundsIsData) {
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    qint64 maxBytes;
    bool silent;
    int error;  // 0: the body is the data
  };
  // A bad status is reported as the error code itself, even when the reply has a body, while the
  // size and time limits have codes of their own. The oversized body is 65536 bytes against a
  // bound of 1024.
  const Case cases[] = {
      {"success", 200, "19.5", 1024, false, 0},
      {"server error with a body", 500, "<html>Internal error</html>", 1024, false, 500},
      {"not found", 404, "missing", 1024, false, 404},
      {"larger than the bound", 200, QByteArray(64 * 1024, 'x'), 1024, false, WebData::kTooLarge},
      {"no answer", 200, "", 1024, true, WebData::kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.status = c.status;
    server.body = c.body;
    server.silent = c.silent;
    WebData fetcher;
    fetcher.maxBytes = c.maxBytes;
    // Short, because the silent case has to wait it out; the other cases get their answer from the
    // same machine.
    fetcher.timeoutMs = 300;
    fetcher.Items().push_back(ItemFor(server.Url(QStringLiteral("/update.ver"))));
    const FetchRun run(fetcher);
    // The fetcher writes each result back into its own list, so the item is read from there after
    // the run.
    const WebData::Item& item = fetcher.Items()[0];
    if (c.error == 0) {
      EXPECT_TRUE(run.errors.isEmpty());
      ASSERT_EQ(run.data.size(), 1);
      EXPECT_EQ(run.data[0].second, QString::fromLatin1(c.body));
      EXPECT_TRUE(item.success);
    } else {
      EXPECT_TRUE(run.data.isEmpty());
      ASSERT_EQ(run.errors.size(), 1);
      // The 0 is the item's position in the fetcher's list.
      EXPECT_EQ(run.errors[0], qMakePair(0, c.error));
      EXPECT_FALSE(item.success);
      EXPECT_TRUE(item.data.isEmpty());
    }
    // The temporary file of the download is gone.
    EXPECT_FALSE(QFile::exists(item.fileName));
  }
}

TEST(WebDataTest, DelimitersCutTheDataAndPagesGiveTheirPicturesAndLinks) {
  TestServer server;
  server.body =
      "<html><body>Version: [19.7] <IMG src=\"/logo.png\"><img SRC=\"pics/a.gif\">"
      "<img src=\"https://cdn.example/b.jpg\"> <a href=\"/download\">get</a> "
      "<A HREF=next.html>next</A> <a href=\"https://example.org/x\">x</a></body></html>";
  WebData fetcher;
  // The three delimiters work in turn: the scan finds "Version:", then the "[" after it, and takes
  // what stands before the "]", which leaves "19.7".
  WebData::Item cut = ItemFor(server.Url(QStringLiteral("/dir/page.html")));
  cut.scanFirst = QStringLiteral("Version:");
  cut.scanFrom = QStringLiteral("[");
  cut.scanTo = QStringLiteral("]");
  WebData::Item whole = ItemFor(cut.url);
  // Differs from `cut` only in a first delimiter that the page does not contain, so the download
  // succeeds but the item does not.
  WebData::Item missing = cut;
  missing.scanFirst = QStringLiteral("Release:");
  WebData::Item disabled = ItemFor(server.Url(QStringLiteral("/other")));
  disabled.enable = false;
  // Data set beforehand shows that a disabled item is neither fetched nor cleared.
  disabled.data = QStringLiteral("kept");
  // The order matters: the checks below name the items by position, 0 to 3.
  fetcher.Items() = {cut, whole, missing, disabled};
  fetcher.imageType = WebData::ImageType::All;
  const FetchRun run(fetcher);

  // Three items of one address: one download.
  EXPECT_EQ(server.paths, QStringList{QStringLiteral("/dir/page.html")});
  ASSERT_EQ(run.data.size(), 2);
  EXPECT_EQ(run.data[0], qMakePair(0, QStringLiteral("19.7")));
  EXPECT_EQ(run.data[1], qMakePair(1, QString::fromLatin1(server.body)));
  EXPECT_FALSE(fetcher.Items()[2].success);
  EXPECT_EQ(fetcher.Items()[3].data, QStringLiteral("kept"));
  // Addresses completed from the page's own get their scheme in capitals, while links that are
  // already absolute stay as written. "/logo.png" starts at the host, "pics/a.gif" in the page's
  // folder "/dir/".
  const QString host = QStringLiteral("HTTP://127.0.0.1:%1").arg(server.serverPort());
  // Each page of the run adds its pictures and links.
  const QStringList images{host + QStringLiteral("/logo.png"),
                           host + QStringLiteral("/dir/pics/a.gif"),
                           QStringLiteral("https://cdn.example/b.jpg")};
  // Only the first three are compared, because the items that share this page can add the same
  // ones again.
  EXPECT_EQ(fetcher.ImageRefs().mid(0, 3), images);
  const QStringList links{host + QStringLiteral("/download"),
                          host + QStringLiteral("/dir/next.html"),
                          QStringLiteral("https://example.org/x")};
  EXPECT_EQ(fetcher.Hyperlinks().mid(0, 3), links);
}

// A picture or link is the attribute of its own tag: a tag without one takes none of a later
// tag's, and a "<img" or "<a" inside a tag starts no tag of its own.
TEST(WebDataTest, EachPictureAndLinkIsTakenOnceFromItsOwnTag) {
  const QString page = QStringLiteral("http://host/dir/page.html");
  // The picture without a source must not borrow "b.png", the doubled "<IMG<IMG" gives "c.png"
  // once, and the ">" inside quotes does not end the tag of "d>e.png". Likewise the anchor with
  // only a name gives no link, and "<abbr" is not taken for "<a".
  const QString text = QStringLiteral(
      "<img alt=\"none\"><img src=\"b.png\"> <IMG<IMG SRC=\"c.png\"> <img src=\"d>e.png\">"
      "<a name=\"top\">top</a> <abbr title=\"t\">t</abbr><a href=\"x.html\">x</a> "
      "<A<A HREF=y.html>y</A>");
  QStringList images, links;
  ScanPageRefs(page, text, WebData::ImageType::All, QString(), images, links);
  EXPECT_EQ(images, (QStringList{QStringLiteral("HTTP://host/dir/b.png"),
                                 QStringLiteral("HTTP://host/dir/c.png"),
                                 QStringLiteral("HTTP://host/dir/d>e.png")}));
  EXPECT_EQ(links, (QStringList{QStringLiteral("HTTP://host/dir/x.html"),
                                QStringLiteral("HTTP://host/dir/y.html")}));
}

TEST(WebDataTest, AbsoluteAddresses) {
  struct Case {
    const char* page;
    const char* link;
    const char* expected;
  };
  const Case cases[] = {
      {"http://host/a/b.html", "/c.png", "HTTP://host/c.png"},
      {"http://host/a/b.html", "c.png", "HTTP://host/a/c.png"},
      {"http://host", "c.png", "HTTP://host/c.png"},
      {"https://host/a/", "c.png", "HTTPS://host/a/c.png"},
      {"http://host/a/b.html", "http://other/c.png", "http://other/c.png"},
      {"http://host/a/b.html", "https://other/c.png", "https://other/c.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AbsoluteUrl(QString::fromLatin1(c.page), QString::fromLatin1(c.link)),
              QString::fromLatin1(c.expected))
        << c.page << " " << c.link;
  }
}

TEST(UpdateCheckTest, PublishedVersionsAreComparedAsTwoNumbers) {
  const PublishedVersion own{19, 4};
  // "19.10" is newer than 19.4 because 10 is more than 4, though as a decimal it would be less;
  // "18.9" is older because the first number decides. The text must be exactly two numbers: "19.5"
  // with a trailing space or line break is refused, and so is a number too large for 32 bits.
  const std::pair<const char*, bool> cases[] = {
      {"19.5", true},    {"20.0", true},           {"19.10", true},
      {"19.4", false},   {"19.3", false},          {"18.9", false},
      {"19.5\n", false}, {"19.5 ", false},         {"", false},
      {"19", false},     {"a.b", false},           {"19.5.1", false},
      {"-20.0", false},  {"99999999999.1", false},
  };
  for (const auto& [text, newer] : cases) {
    const auto version = PublishedVersion::Parse(QString::fromLatin1(text));
    // Text that does not parse counts the same as an old version: there is nothing to announce.
    EXPECT_EQ(version.has_value() && version->NewerThan(own), newer) << '"' << text << '"';
  }
}

TEST(UpdateCheckTest, WithoutAHostNothingIsAsked) {
  // An empty or blank host, and one that carries a path, a user or a query, all count as no host,
  // so no fetcher is made.
  for (const char* host : {"", "  ", "host/path", "user@host", "host?x"}) {
    UpdateCheck check(QString::fromLatin1(host));
    EXPECT_TRUE(check.FileAddress().isEmpty()) << host;
    EXPECT_FALSE(check.Start()) << host;
    EXPECT_EQ(check.Fetcher(), nullptr);
  }
  UpdateCheck check(QStringLiteral("updates.example.org"));
  EXPECT_EQ(check.FileAddress().toString(),
            QStringLiteral("https://updates.example.org/update.ver"));
  EXPECT_EQ(check.SiteAddress().toString(), QStringLiteral("https://updates.example.org/"));
}

// A certificate that nobody vouches for is refused; the same one trusted is accepted, so that
// the refusal is the verification's and not the server's.
TEST(UpdateCheckTest, TlsIsVerified) {
  // Without TLS support no https fetch could succeed, and the refusal below would then prove
  // nothing about certificates.
  ASSERT_TRUE(QSslSocket::supportsSsl());
  TestServer server(true);
  server.body = "19.5";
  QStringList newer;
  {
    // The block ends this check before the second one begins, so nothing of the refused run can
    // reach `newer` later.
    UpdateCheck check(server.Host());
    QObject::connect(&check, &UpdateCheck::NewerVersion,
                     [&](const QString& version) { newer << version; });
    ASSERT_TRUE(check.Start());
    QList<int> errors;
    bool done = false;
    // Fetcher() is null when nothing was started, so these connections wait until Start() has
    // succeeded.
    QObject::connect(check.Fetcher(), &WebData::CollectError,
                     [&](int, int code) { errors << code; });
    QObject::connect(check.Fetcher(), &WebData::CollectDone, [&] { done = true; });
    toolstest::RunUntil([&] { return done; });
    EXPECT_EQ(errors, QList<int>{WebData::kNotOpened});
    // The client did reach the server yet sent no request, so it broke off during the handshake
    // and not for want of a connection.
    EXPECT_GE(server.connections, 1);
    EXPECT_TRUE(server.paths.isEmpty());
    EXPECT_FALSE(check.Start());  // once per run
  }
  EXPECT_TRUE(newer.isEmpty());

  // The default configuration is shared by the whole process, so it is kept and put back for the
  // tests that follow.
  const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = saved;
  // The certificate is self-signed and thus its own issuer, so adding it to the authorities is
  // enough for it to verify. This has to happen before the second check opens its connection.
  trusting.addCaCertificate(QSslCertificate(ReadData("localhost.crt")));
  QSslConfiguration::setDefaultConfiguration(trusting);
  {
    UpdateCheck check(server.Host());
    QObject::connect(&check, &UpdateCheck::NewerVersion,
                     [&](const QString& version) { newer << version; });
    ASSERT_TRUE(check.Start());
    // NewerVersion comes only after the TLS connection, the reply and the comparison have all
    // succeeded, so waiting for it covers the whole way.
    toolstest::RunUntil([&] { return !newer.isEmpty(); });
  }
  QSslConfiguration::setDefaultConfiguration(saved);
  EXPECT_EQ(newer, QStringList{QStringLiteral("19.5")});
  // Spans both runs: the single request is the trusted one's.
  EXPECT_EQ(server.paths, QStringList{QStringLiteral("/update.ver")});
}

}  // namespace
}  // namespace launcher
