// The touch priority the modal overlays register at (held through Singleton<Graphics>).
#pragma once

class Graphics {
public:
    // The overlays' touch handler priority (-128 unless changed).
    int getHandlerPriority() const { return m_handlerPriority; }
    void setHandlerPriority(int priority) { m_handlerPriority = priority; }

private:
    int m_handlerPriority = -128;
};
