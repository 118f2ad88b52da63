#include "framework/welcome_link.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include "framework/tool_context.h"

namespace framework {
namespace {
// A launcher that does not answer this quickly is not running, or hangs.
constexpr int kConnectMs = 1000;
}  // namespace

QString WelcomeLink::ServerName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("quillmere-welcome"));
}

bool WelcomeLink::AskToShow() {
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(kConnectMs)) return false;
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

bool WelcomeServer::Listen() {
  if (WelcomeLink::AskToShow()) return false;
  QLocalServer::removeServer(WelcomeLink::ServerName());
  return server_->listen(WelcomeLink::ServerName());
}

// Each connection carries one request line; anything else is ignored.
void WelcomeServer::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->canReadLine() && socket->readLine(64) == WelcomeLink::kShowRequest) {
        emit ShowRequested();
      }
    });
  }
}

}  // namespace framework
