#pragma once
// What code writes to the process's standard error, taken from descriptor 2 itself, so that
// whatever writes there (stdio, a direct write) is caught.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace test_support {

// Runs `body` with descriptor 2 sent to a file of its own; what it wrote there.
inline std::string stderr_of(const std::function<void()>& body)
{
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = ::dup(2);
    if (!capture || saved < 0 || ::dup2(::fileno(capture), 2) < 0) {
        if (capture)
            std::fclose(capture);
        if (saved >= 0)
            ::close(saved);
        return "<standard error could not be captured>";
    }
    body();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    char buffer[4096];
    std::rewind(capture);
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
        text.append(buffer, got);
    std::fclose(capture);
    return text;
}

// The lines of `text` that start with `prefix`, without their line ends.
inline std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (std::string_view(text).substr(start, end - start).starts_with(prefix))
            lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace test_support
