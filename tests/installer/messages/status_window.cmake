# The status window, the welcome dialog and the dialog helpers (dialog_helpers.h).
if(WIN32)
  add_installer_test(status_window_test SOURCES status_window_test.cpp LIBS installer test_support)

  # Screenshots of the status window and of a message box, kept in screenshots/ of the build
  # tree, and checked for what a person sees in them.
  add_executable(show_for_screenshot fixtures/show_for_screenshot.cpp)
  target_link_libraries(show_for_screenshot PRIVATE installer test_support)
  set_target_properties(show_for_screenshot PROPERTIES
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
  set(shot ${CMAKE_CURRENT_SOURCE_DIR}/screenshot-case ${CMAKE_BINARY_DIR}
           $<TARGET_FILE:show_for_screenshot>)
  set(shots ${CMAKE_BINARY_DIR}/screenshots)
  add_test(NAME status_window_screenshot_shows_its_text_centred
           COMMAND ${shot} ${shots}/status_window.png status 501 -- checking necessary disk space)
  add_test(NAME status_window_screenshot_of_a_text_of_three_lines
           COMMAND ${shot} ${shots}/status_window_three_lines.png status
                   "Setup is updating your system. The files of the product are registered and the shortcuts are made; this may take a few minutes."
                   -- updating registered shortcuts minutes)
  add_test(NAME welcome_screenshot_shows_its_texts_centred
           COMMAND ${shot} ${shots}/welcome.png welcome "Quillora Rirovoz" --
                   Welcome Quillora installation recommend Exit)
  add_test(NAME welcome_screenshot_of_a_long_title
           COMMAND ${shot} ${shots}/welcome_long_title.png welcome
                   "Quillora Rirovoz Professional Tarn Ridge Edition for Workgroups and Large Networks"
                   -- Welcome Workgroups Networks Exit)
  add_test(NAME message_box_screenshot_shows_its_text_and_title
           COMMAND ${shot} ${shots}/message_box.png box 411 "Quillora Rirovoz Setup" -- sure Exit Quillora)
  # The failure of an action whose file the install log cannot read names that file first.
  add_test(NAME log_failure_screenshot_names_what_could_not_be_read
           COMMAND ${shot} ${shots}/log_failure.png logfailure
                   "C:\\Program Files\\Quillora\\QUILL.EXE" --
                   QUILL.EXE "cannot be read" record changed unexpected)
  # The proposed group is "Tarn Ridge": OCR reads the "rn" of Tarn as "m" now and then, so
  # the check looks for Ridge.
  add_test(NAME program_group_screenshot_shows_its_texts_and_the_groups
           COMMAND ${shot} ${shots}/program_group.png groups "Quillora Rirovoz" --
                   "Program Group" "Existing Groups" Accessories Ridge Continue Exit)
  add_test(NAME options_screenshot_shows_its_texts_and_components
           COMMAND ${shot} ${shots}/options.png options "Quillora Rirovoz" --
                   Install Personal Zazuz Document Browse Continue Exit)
  # The path dialog for the destination, and for the source files with its own texts.
  add_test(NAME path_screenshot_shows_its_texts_and_lists_centred
           COMMAND ${shot} ${shots}/path.png path D --
                   "Change Directory" destination Path Directories Drives command OK Cancel)
  add_test(NAME path_screenshot_for_the_source_files
           COMMAND ${shot} ${shots}/path_source.png path S --
                   "Install From" Quillora "source files" Fonts Exit)

  # The remote server dialog with both rows, and with the address row alone (the protocol row
  # hidden, the buttons moved up, the form lower).
  add_test(NAME remote_server_screenshot_asks_for_address_and_protocol
           COMMAND ${shot} ${shots}/remote_server.png remote both --
                   Remote Configuration "Print Server" Address Protocol Continue Exit)
  add_test(NAME remote_server_screenshot_asks_for_the_address_alone
           COMMAND ${shot} ${shots}/remote_server_address.png remote address --
                   Remote Configuration "Print Server" Address Continue Exit)

  # The copy progress dialog as copying begins (the bar shows 1 %, not 0), half way (the digit on
  # the bar white) and nearly done (99 %, not 100), centred, and the background behind every
  # dialog. OCR does not read the bar's small digits or the focused button; the bar's pixels
  # are checked on the window itself (copy_dialog_test).
  add_test(NAME copy_dialog_screenshot_at_the_start
           COMMAND ${shot} ${shots}/copy_dialog_start.png copy 0 shown --
                   "Quillora Rirovoz Setup" "Destination File:" "Program Files")
  add_test(NAME copy_dialog_screenshot_half_way
           COMMAND ${shot} ${shots}/copy_dialog_half.png copy 0.5 shown -- "Destination File:")
  add_test(NAME copy_dialog_screenshot_nearly_done
           COMMAND ${shot} ${shots}/copy_dialog_nearly_done.png copy 0.996 shown --
                   "Destination File:")
  add_test(NAME background_screenshot_shows_the_setup_title
           COMMAND ${shot} ${shots}/background.png background "Quillora Rirovoz" --
                   Quillora Rirovoz Setup)
  # Three drives short of space: three rows, and the window two row steps taller than one.
  add_test(NAME disk_space_screenshot_shows_a_row_per_drive
           COMMAND ${shot} ${shots}/disk_space.png diskspace 3 --
                   "not enough free disk space" Drive Required Available Needed 5120 5118 977
                   Change "Install Now")
  set_tests_properties(path_screenshot_shows_its_texts_and_lists_centred
                       path_screenshot_for_the_source_files
                       remote_server_screenshot_asks_for_address_and_protocol
                       remote_server_screenshot_asks_for_the_address_alone
                       copy_dialog_screenshot_at_the_start copy_dialog_screenshot_half_way
                       copy_dialog_screenshot_nearly_done
                       background_screenshot_shows_the_setup_title
                       disk_space_screenshot_shows_a_row_per_drive
                       options_screenshot_shows_its_texts_and_components
                       program_group_screenshot_shows_its_texts_and_the_groups
                       status_window_screenshot_shows_its_text_centred
                       status_window_screenshot_of_a_text_of_three_lines
                       welcome_screenshot_shows_its_texts_centred welcome_screenshot_of_a_long_title
                       message_box_screenshot_shows_its_text_and_title
                       log_failure_screenshot_names_what_could_not_be_read PROPERTIES TIMEOUT 600)
endif()

# The welcome dialog.
if(WIN32)
  add_installer_test(welcome_form_test SOURCES welcome_form_test.cpp LIBS installer test_support)
endif()
