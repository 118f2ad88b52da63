#pragma once
// The launcher runs once per user and listens on a local socket of the user's own runtime
// folder; a second launcher and the tools' "Return to Welcome Screen" ask the running one to
// show itself there before they start a new one.
#include <QObject>
#include <QString>

class QLocalServer;

namespace framework {

class ToolContext;

struct WelcomeLink {
  // The socket's full path, in a folder only the user can reach; empty when there is none.
  static QString ServerName();
  // The request a client sends.
  static constexpr const char* kShowRequest = "show\n";
  // True when a running launcher took the request.
  static bool AskToShow();

  enum class Outcome { Shown, Started, Missing };
  // Shows the running launcher, else starts the one beside the program.
  static Outcome ReturnToWelcome(const ToolContext& context);
};

}  // namespace framework

namespace framework {

// The launcher's side: it owns the socket while it runs, and asks to be shown when another
// launcher or a tool knocks.
class WelcomeServer : public QObject {
  Q_OBJECT

 public:
  explicit WelcomeServer(QObject* parent = nullptr);
  ~WelcomeServer() override;
  // False when a launcher of this user answers already (it was asked to show itself); a
  // socket left behind by a launcher that ended is taken over. Connections from other users
  // are refused.
  bool Listen();
  // The socket is open (false when no private folder could be had for it).
  bool Listening() const;

 signals:
  void ShowRequested();

 private:
  void Accept();
  QLocalServer* server_;
};

}  // namespace framework
