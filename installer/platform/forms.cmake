# The forms toolkit (forms.h): forms and their events, controls, drawing, message boxes.
if(WIN32)
  target_sources(installer PRIVATE forms.cpp forms_controls.cpp forms_drawing.cpp
                                   forms_message_box.cpp)
endif()
