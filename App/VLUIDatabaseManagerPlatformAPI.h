#pragma once
// The application's answers to the product UI framework's database manager:
// the open default database, and a view's document window controller.

namespace velloc {
void installDatabaseManagerPlatformAPI();
}
