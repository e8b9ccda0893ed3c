/*
 * Drops the program name and one leading "--": ["app", "--", "-x"] gives ["-x"].
 */
#include "command_line.h"

QStringList FileArguments(const QStringList& arguments) {
  QStringList files = arguments.mid(1);
  if (!files.isEmpty() && files.first() == QLatin1String("--")) files.removeFirst();
  return files;
}
