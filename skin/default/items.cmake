# "Default": the lobby's main frame (title band, tool bar, banner, left column, split bar,
# tab bar, web view), drawn in the style of the controls of "Common".
set(dir ${CMAKE_CURRENT_LIST_DIR})
foreach(panel MainWindowBack:main_window_back PanelBarBack:panel_bar_back
              MainViewBack:main_view_back HtmlViewBack:html_view_back VimbryBack:vimbry_back
              UserBarBack:user_bar_back HtmlBarBack:html_bar_back ToolBarBack:tool_bar_back
              ToolBarExBack:tool_bar_ex_back SplitBtnBack:split_btn_back)
    string(REPLACE ":" ";" parts ${panel})
    list(GET parts 0 name)
    list(GET parts 1 file)
    lobby_skin_animation(Default ${name} SVG ${dir}/${file}.svg COLUMNS 8 16 8 ROWS 8 16 8)
endforeach()
lobby_skin_animation(Default TitleBarBack SVG ${dir}/title_bar_back.svg COLUMNS 8 16 8 ROWS 40)
lobby_skin_animation(Default LabelBarBack SVG ${dir}/label_bar_back.svg COLUMNS 8 16 8 ROWS 32)
lobby_skin_texture(Default TitleSubBack SVG ${dir}/title_sub_back.svg)
lobby_skin_texture(Default HtmlViewBtnSelected SVG ${dir}/html_view_btn_selected.svg)
lobby_skin_texture(Default ToolBarArrow SVG ${dir}/tool_bar_arrow.svg)
lobby_skin_texture(Default DefaultFace SVG ${dir}/default_face.svg)
foreach(button TitleBtnMinimize:title_btn_minimize:28:22 TitleBtnMaximize:title_btn_maximize:28:22
               TitleBtnRestore:title_btn_restore:28:22 TitleBtnClose:title_btn_close:28:22
               TitleBtnSetup:title_btn_setup:28:22 TitleBtnHelp:title_btn_help:28:22
               ToolBtnTemplet:tool_btn_templet:76:30 ToolBtnExTemplet:tool_btn_ex_templet:76:28
               LabelBtnTemplet:label_btn_templet:96:26
               HtmlViewBtnBack:html_view_btn_back:24:22
               HtmlViewBtnForward:html_view_btn_forward:24:22
               HtmlViewBtnRefresh:html_view_btn_refresh:24:22
               HtmlViewBtnStop:html_view_btn_stop:24:22 HtmlViewBtnHome:html_view_btn_home:24:22
               SplitBtnHorzL:split_btn_horz_l:13:40 SplitBtnHorzR:split_btn_horz_r:13:40
               InforBtnBank:infor_btn_bank:24:22 InforBtnMore:infor_btn_more:24:22
               BtnEditCtrl:btn_edit_ctrl:24:22 LabelBtnClose:label_btn_close:14:14)
    string(REPLACE ":" ";" parts ${button})
    list(GET parts 0 name)
    list(GET parts 1 file)
    list(GET parts 2 width)
    list(GET parts 3 height)
    lobby_skin_animation(Default ${name} SVG ${dir}/${file}.svg
        COLUMNS ${width} ${width} ${width} ${width} ROWS ${height})
endforeach()
