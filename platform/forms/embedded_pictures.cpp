// The pictures that window definitions name, read from the program's resources.

#include "platform/forms/embedded_pictures.h"

#include "platform/forms/conversions.h"

#include <QByteArray>
#include <QFile>

#include <optional>
#include <utility>

namespace platform::forms {

namespace {

// The embedded file's bytes, or nothing when there is none of that name.
std::optional<QByteArray> embedded_bytes(const std::string& name)
{
    QFile file(QStringLiteral(":/pictures/") + q(name));
    if (name.empty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

Picture decoded(const QByteArray& bytes)
{
    return StdPicture::from_bytes({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())});
}

} // namespace

Picture embedded_picture(const std::string& name)
{
    const std::optional<QByteArray> bytes = embedded_bytes(name);
    return bytes ? decoded(*bytes) : nullptr;
}

std::future<Picture> embedded_picture_later(const std::string& name)
{
    std::optional<QByteArray> bytes = embedded_bytes(name);
    if (!bytes) {
        std::promise<Picture> none;
        none.set_value(nullptr);
        return none.get_future();
    }
    // Deferred, decoded when taken, where no thread can be had.
    return std::async(std::launch::async | std::launch::deferred,
                      [bytes = std::move(*bytes)] { return decoded(bytes); });
}

} // namespace platform::forms
