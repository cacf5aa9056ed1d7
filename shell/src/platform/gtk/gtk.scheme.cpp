// The private scheme: each request is answered from a handler of ours with
// the body and an explicit Content-Type header (fetch() reads the type from
// the header, not from the response's own content type).
#include <libsoup/soup.h>

#include <cstdlib>

#include "core/own_origin.hpp"
#include "platform/failure.hpp"
#include "platform/gtk/gtk.internal.hpp"

namespace brimhale::platform::gtk {
namespace {

struct SchemeState {
  SchemeHandler handler;
  std::string origin;  // only our one host is served
};

void free_scheme_state(gpointer data) {
  std::unique_ptr<SchemeState>{static_cast<SchemeState*>(data)};
}

void free_body(gpointer data) {
  std::free(data);
}

void finish_not_found(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  guarded([&] {
    const auto* state = static_cast<SchemeState*>(data);
    // The path as written: a bad escape in it is the handler's to decode.
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    const auto path = own_origin_path(uri ? uri : "", state->origin);
    auto answer = path ? state->handler(*path) : std::nullopt;
    if (!answer) return finish_not_found(request);

    // The decoded block itself goes to the stream: no copy.
    const std::size_t length = answer->body.size();
    std::uint8_t* bytes = answer->body.release();
    GBytesPtr wrapped(g_bytes_new_with_free_func(bytes, length, free_body, bytes));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(wrapped.get()));

    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), answer->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer->content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  });
}

}  // namespace

void register_scheme_on(WebKitWebContext* context, const std::string& scheme, SchemeHandler handler) {
  auto state = std::make_unique<SchemeState>(SchemeState{std::move(handler), scheme + "://localhost"});
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, state.release(), free_scheme_state);
}

}  // namespace brimhale::platform::gtk
