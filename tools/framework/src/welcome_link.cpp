#include "framework/welcome_link.h"

#include <QDir>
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

}  // namespace framework
