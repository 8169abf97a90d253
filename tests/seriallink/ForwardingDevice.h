#pragma once

#include "linkwell/DeviceBase.h"

#include <string>

// A back end that passes every call on to another one, for tests that wrap a real device to
// watch it or to act at one particular call: override that call and pass it on to Inner().
//
// Threads: those of the wrapped device. Does not own it; it must outlive the wrapper.
class ForwardingDevice : public CDeviceBase {
public:
    explicit ForwardingDevice(CDeviceBase& inner) : m_inner(inner) {}

    BOOL FormatErrorMsg(UINT code, std::string& text) override {
        return m_inner.FormatErrorMsg(code, text);
    }
    BOOL Open(const std::string& port, CParamList* params) override {
        return m_inner.Open(port, params);
    }
    BOOL Close() override { return m_inner.Close(); }
    BOOL EnumParam(CParamList* params) override { return m_inner.EnumParam(params); }
    BOOL EnumPorts(CStringArray& ports) override { return m_inner.EnumPorts(ports); }
    BOOL Send(const BYTE* data, DWORD count) override { return m_inner.Send(data, count); }
    BOOL Receive(BYTE* data, DWORD count, DWORD* received) override {
        return m_inner.Receive(data, count, received);
    }
    BOOL IsFuncSupported(DWORD id) override { return m_inner.IsFuncSupported(id); }
    BOOL CallFunction(DWORD id, void* args) override { return m_inner.CallFunction(id, args); }
    BOOL IsDeviceOpen() override { return m_inner.IsDeviceOpen(); }
    BOOL IsPortLost() override { return m_inner.IsPortLost(); }
    DWORD GetReadTimeout() override { return m_inner.GetReadTimeout(); }

protected:
    CDeviceBase& Inner() const { return m_inner; }

private:
    CDeviceBase& m_inner;
};
