// Feeds arbitrary bytes to the XML-RPC readers: they must fail cleanly, and
// whatever they accept must write and read back unchanged.
#include "platform/XmlRpc.h"

#include <cstdint>
#include <cstdlib>

using platform::XmlRpc;
using platform::XmlRpcResult;
using platform::XmlRpcValue;

namespace {

// Aborts on a false condition so the fuzzer records the input as a crash; unlike assert it stays
// active when NDEBUG is defined.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

// Called by libFuzzer once per input. The same bytes are read both as a response and as a method
// call, so one input exercises both readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const XmlRpcResult result = XmlRpc::parseResponse(bytes);
    switch (result.kind()) {
    case XmlRpcResult::Kind::Value: {
        // An accepted value is written back as a method response and must parse to an equal value.
        const XmlRpcResult again = XmlRpc::parseResponse(XmlRpc::methodResponse(result.value()));
        check(again.isValue() && again.value() == result.value());
        check(result.message().isEmpty());
        break;
    }
    case XmlRpcResult::Kind::Fault: {
        const XmlRpcResult again =
            XmlRpc::parseResponse(XmlRpc::faultResponse(result.faultCode(), result.faultString()));
        check(again.isFault() && again.faultCode() == result.faultCode()
              && again.faultString() == result.faultString());
        // A fault's message must begin with the fault prefix, while a plain value carries no
        // message at all.
        check(result.message().startsWith(QStringLiteral("Error: (")));
        break;
    }
    case XmlRpcResult::Kind::Failure:
        // A failure must explain itself, and its message must stay on one line.
        check(!result.failureText().isEmpty());
        check(!result.message().contains(QStringLiteral("\r\n")));
        break;
    }

    const auto call = XmlRpc::parseMethodCall(bytes);
    if (call.isValid()) {
        const auto again = XmlRpc::parseMethodCall(XmlRpc::methodCall(call.method, call.params));
        check(again.isValid() && again.method == call.method && again.params == call.params);
    } else {
        // A rejected call must carry no leftover method name or parameters.
        check(call.method.isEmpty() && call.params.isEmpty());
    }
    return 0;
}
