#pragma once
// The one error a broken content file produces: it names the file, the object path inside it and
// the field, so that an author can go straight to the mistake.

#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string objectPath, std::string field, std::string problem);

    const std::string& file() const { return file_; }
    const std::string& objectPath() const { return objectPath_; }
    const std::string& field() const { return field_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_, objectPath_, field_, problem_;
};

}  // namespace engine
