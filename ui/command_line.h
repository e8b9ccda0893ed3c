#pragma once

#include <QStringList>

// The files and folders named on the command line, from the arguments that Qt's own options
// have been taken out of: all but the program's name, and a leading "--" that ends the options
// for a name starting with "-".
QStringList FileArguments(const QStringList& arguments);
