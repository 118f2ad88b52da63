#include "framework/welcome_link.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include "framework/tool_context.h"
#include "platform/files.h"
#include "platform/user.h"

namespace framework {
namespace {
// A launcher that does not answer this quickly is not running, or hangs.
constexpr int kConnectMs = 1000;

// Only the user may reach the folder, so nobody else can put a socket of their own there; the
// shared temporary folder is used only through a private folder of the user's own.
QString PrivateFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && platform::user::IsPrivateFolder(runtime.toStdString())) return runtime;
  const QString own = QDir(QDir::tempPath())
                          .filePath(QStringLiteral("quillmere-%1").arg(platform::user::Current()));
  return platform::user::MakePrivateFolder(own.toStdString()) ? own : QString();
}

bool SameUser(const QLocalSocket& socket) {
  return platform::user::PeerOf(socket.socketDescriptor()) == platform::user::Current();
}

}  // namespace

QString WelcomeLink::ServerName() {
  const QString folder = PrivateFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("quillmere-welcome"));
}

bool WelcomeLink::AskToShow() {
  const QString name = ServerName();
  if (name.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kConnectMs)) return false;
  // A launcher of another user is none of ours.
  if (!SameUser(socket)) return false;
  socket.write(kShowRequest);
  const bool sent = socket.waitForBytesWritten(kConnectMs);
  socket.disconnectFromServer();
  return sent;
}

WelcomeLink::Outcome WelcomeLink::ReturnToWelcome(const ToolContext& context) {
  if (AskToShow()) return Outcome::Shown;
  const QString launcher = context.SiblingProgram(QStringLiteral("quillmere"));
  if (!launcher.isEmpty() && QProcess::startDetached(launcher, {})) return Outcome::Started;
  return Outcome::Missing;
}

WelcomeServer::WelcomeServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &WelcomeServer::Accept);
}

WelcomeServer::~WelcomeServer() = default;

// Launchers started together take turns under a lock beside the socket: each asks for a
// running one and listens only when none answers, so exactly one serves. The lock goes once
// the socket listens, since a launcher that comes later finds it answering.
bool WelcomeServer::Listen() {
  const QString name = WelcomeLink::ServerName();
  // Without a private folder the launcher runs without its socket: it is still usable.
  if (name.isEmpty()) return true;
  auto lock =
      platform::files::File::Open(QFile::encodeName(name + QStringLiteral(".lock")).toStdString(),
                                  platform::files::File::Mode::Append);
  if (lock) lock->LockExclusive();
  if (WelcomeLink::AskToShow()) return false;
  QLocalServer::removeServer(name);
  server_->listen(name);
  return true;
}

bool WelcomeServer::Listening() const { return server_->isListening(); }

// Each connection carries one request line; anything else is ignored.
void WelcomeServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!SameUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->canReadLine() && socket->readLine(64) == WelcomeLink::kShowRequest) {
        emit ShowRequested();
      }
    });
  }
}

}  // namespace framework
