// What the suite's hand-over libraries share: one call of an outside
// service with its named arguments. With the service's address the call is
// posted to it as a JSON object (HTTP POST, "application/json", through
// libcurl) and the service's JSON answer is read back; without an address it
// is appended as one JSON line to the file named by the setting
// kRecordFileSetting (an environment variable), so that a person can see what
// was handed over. The object is
//   {"biblioteca":"ZInterValtor","funcion":"InsertEmpl","argumentos":{...}}
// with the arguments in the order added; a file line also carries "fecha",
// the local time of the call.
//
// A password is never sent or written: it travels as its length only
// ({"longitud":8}). Nothing here logs. Texts are UTF-8; invalid bytes are
// written as U+FFFD.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace handover {

inline constexpr const char* kRecordFileSetting = "ZN_HANDOVER_FILE";

// What became of a call: whether the service took it (or the line was
// written), the service's JSON answer (an empty object when it sent none),
// and otherwise the reason in words.
struct Answer {
  bool Done = false;
  nlohmann::json Body = nlohmann::json::object();
  std::string Error;
  bool Recorded = false;  // written to the record file, not sent
};

class Call {
 public:
  Call(const char* library, const char* function) {
    object_["biblioteca"] = library;
    object_["funcion"] = function;
    object_["argumentos"] = nlohmann::ordered_json::object();
  }

  Call& Text(const char* name, const char* value) {
    object_["argumentos"][name] = value != nullptr ? value : "";
    return *this;
  }
  Call& Number(const char* name, double value) {
    object_["argumentos"][name] = value;
    return *this;
  }
  // Only the password's length goes out.
  Call& Password(const char* name, const char* value) {
    object_["argumentos"][name] = {{"longitud", value != nullptr ? std::strlen(value) : 0}};
    return *this;
  }

  // Posts the call to `url`, or records it when `url` is empty.
  Answer Deliver(const char* url) const {
    if (url != nullptr && *url != '\0') return Post(url);
    return Record();
  }

 private:
  std::string Dump(const nlohmann::ordered_json& value) const {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }

  static size_t Collect(char* data, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
  }

  Answer Post(const char* url) const {
    Answer answer;
    struct EasyFree {
      void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct ListFree {
      void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    const std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    if (!easy) {
      answer.Error = "No se pudo preparar la llamada al servicio";
      return answer;
    }
    const std::string body = Dump(object_);
    std::string received;
    // The body goes at once, without waiting for a "100 Continue".
    const std::unique_ptr<curl_slist, ListFree> headers(curl_slist_append(
        curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"), "Expect:"));
    curl_easy_setopt(easy.get(), CURLOPT_URL, url);
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &Call::Collect);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(easy.get());
    if (code != CURLE_OK) {
      answer.Error = std::string("No se pudo llamar al servicio: ") + curl_easy_strerror(code);
      return answer;
    }
    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
      answer.Error = "El servicio respondió HTTP " + std::to_string(status);
      return answer;
    }
    answer.Body = nlohmann::json::parse(received, nullptr, false);
    if (answer.Body.is_discarded() || !answer.Body.is_object())
      answer.Body = nlohmann::json::object();
    answer.Done = true;
    return answer;
  }

  Answer Record() const {
    Answer answer;
    const char* file = std::getenv(kRecordFileSetting);
    if (file == nullptr || *file == '\0') {
      answer.Error = std::string("El servicio no tiene dirección ni archivo de registro (") +
                     kRecordFileSetting + ")";
      return answer;
    }
    nlohmann::ordered_json line = object_;
    line["fecha"] = LocalTime();
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << Dump(line) << '\n';
    out.flush();
    if (!out) {
      answer.Error = std::string("No se pudo escribir el archivo de registro ") + file;
      return answer;
    }
    answer.Done = true;
    answer.Recorded = true;
    return answer;
  }

  static std::string LocalTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
  }

  nlohmann::ordered_json object_;
};

// `value` kept in `slot` until the next call on the same thread; its pointer
// is what an entry point returns.
inline const char* Hand(std::string& slot, std::string value) {
  slot = std::move(value);
  return slot.c_str();
}

// The text of member `name` of an answer, or `otherwise`.
inline std::string TextOf(const nlohmann::json& body, const char* name,
                          const std::string& otherwise = {}) {
  const auto found = body.find(name);
  if (found == body.end()) return otherwise;
  if (found->is_string()) return found->get<std::string>();
  return found->dump();
}

}  // namespace handover
