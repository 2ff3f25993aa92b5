// The platform plugins found where Qt looks for them.

#include "platform/forms/platform_plugins.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStaticPlugin>

#include <cstdlib>

namespace platform::forms {

namespace {

// The match is by prefix, so any plugin whose IID begins with this string counts as a platform
// plugin.
constexpr QLatin1StringView platform_interface {"org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface"};

// Metadata whose IID is not a platform one adds nothing. The keys are lowered so that the same
// platform spelled in different cases makes one entry of the set.
void add_keys(const QJsonObject& metadata, std::set<std::string>& keys)
{
    if (!metadata.value(QLatin1StringView("IID")).toString().startsWith(platform_interface))
        return;
    const QJsonObject plugin = metadata.value(QLatin1StringView("MetaData")).toObject();
    for (const QJsonValue& name : plugin.value(QLatin1StringView("Keys")).toArray())
        keys.insert(name.toString().toLower().toStdString());
}

// A directory that is missing or holds no plugins lists nothing useful and adds no keys. Each
// file's metadata is read without loading the library.
void add_plugins_in(const QString& directory, std::set<std::string>& keys)
{
    const QDir dir(directory);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files))
        add_keys(QPluginLoader(file.absoluteFilePath()).metaData(), keys);
}

// Qt's library paths before there is an application object to ask.
QStringList library_paths()
{
    QStringList paths;
    // The variable is split at colons, and empty entries such as those from "::" or a trailing
    // colon are dropped.
    if (const char* listed = std::getenv("QT_PLUGIN_PATH"))
        paths += QString::fromLocal8Bit(listed).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    paths += QLibraryInfo::path(QLibraryInfo::PluginsPath);
    // On Linux this resolves to the running executable, so canonicalPath gives the program's own
    // directory.
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    paths += program.canonicalPath();
    return paths;
}

} // namespace

std::set<std::string> installed_platforms(const std::string& plugin_path)
{
    // A key found in several directories, or also built in, is kept once by the set.
    std::set<std::string> keys;
    if (!plugin_path.empty())
        add_plugins_in(QString::fromStdString(plugin_path), keys);
    for (const QString& path : library_paths())
        add_plugins_in(path + QStringLiteral("/platforms"), keys);
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins())
        add_keys(plugin.metaData(), keys);
    return keys;
}

} // namespace platform::forms
