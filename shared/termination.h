#pragma once
// SIGINT and SIGTERM end the program through its event loop. Installed before
// the first database connection: the embedded database engine otherwise
// takes these signals and keeps the program running.

class QCoreApplication;

void quitOnTerminationSignals(QCoreApplication& app);
