#include "qt_messages.h"

#include <QtGlobal>

#include "trace.h"

namespace rt {

namespace {

QtMessageHandler previous = nullptr;

// A fatal message still says why the program ends.
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && previous) previous(type, context, message);
}

}  // namespace

void RouteQtMessages() {
  if (!Tracing()) previous = qInstallMessageHandler(Quiet);
}

}  // namespace rt
