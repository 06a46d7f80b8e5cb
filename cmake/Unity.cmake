# suite_unity_libraries(): with SUITE_UNITY_BUILD on, every library and
# program compiles its sources a few at a time, each batch as one unit, as
# the test files do (cmake/Suite.cmake). Each unit includes the platform's and
# the toolkit's headers once for the batch instead of once a file, which
# matters most in a tree built once and seldom edited (the fuzz tree and
# the optimised tree of tools/run).
#
# A source whose file-scope names (its unnamed namespace, its static helpers,
# its macros) meet a name of another source of its library in the same batch
# is compiled alone, below. A clash usually stops the compile, but two
# helpers of one name and different parameters would silently become
# overloads of each other: tools/unity-clashes, which tools/fuzz and tools/run
# run after configuring, names every source whose file-scope names meet
# another's in its batch and fails until it is on this list.
set(_suite_alone
  drovi_app ftp/app/QuickLaunch.cpp
  drovi_engine ftp/engine/SocketIPS.cpp
  drovi_engine ftp/session/FTPWindow_FileOps.cpp
  drovi_engine ftp/session/FTPWindow_Transfers.cpp
  drovi_engine ftp/session/StatusWindow.cpp
  morvane raster/QVMerge.cpp
  parlec_addressbook mail/addressbook/AdressesImportExportList_Formats.cpp
  parlec_addressbook mail/addressbook/AdressesList.cpp
  parlec_addressbook mail/addressbook/ParlecSaisieGroupeWindow.cpp
  parlec_app mail/app/ParlecFolderTreeServers.cpp
  parlec_filters mail/filters/ParlecFilterGenericView.cpp
  parlec_filters mail/filters/ParlecFilterWindow.cpp
  parlec_filters mail/filters/ParlecSaisieFilterWindow.cpp
  parlec_folders mail/folders/ParlecFoldersListLooper.cpp
  parlec_mail mail/message/ParlecHierarchieList.cpp
  parlec_mail mail/message/ParlecMail.cpp
  parlec_mail mail/message/ParlecMail_Writer.cpp
  parlec_settings mail/settings/ParlecAccountWindow.cpp
  parlec_settings mail/settings/ParlecPrefsMimeTypes.cpp
  parlec_settings mail/settings/ParlecPrefsPages.cpp
  parlec_settings mail/settings/ParlecSaisieMailAccountWindow.cpp
  parlec_settings mail/settings/ParlecSaisieNewsAccountWindow.cpp
  parlec_shell mail/shell/ParlecMailWindow.cpp
  parlec_store mail/store/ParlecAccounts.cpp
  parlec_text mail/text/encode_decode.cpp
  parlec_text mail/text/utf7.cpp
  parlec_transport mail/transport/ParlecFoldersListLooper_News.cpp
  parlec_transport mail/transport/ParlecNewsList.cpp
  parlec_transport mail/transport/ParlecPOP3.cpp
  parlec_transport mail/transport/ParlecSMTP.cpp
  parlec_views mail/views/ParlecPrint.cpp
  parlec_views mail/views/ParlecTextView.cpp
  parlec_windows mail/windows/ParlecStationeryWindow.cpp
  parlec_windows mail/windows/ParlecWriterFill.cpp
  platform platform/app/LocalSignatures.cpp
  platform platform/display/SdlDisplay.cpp
  platform platform/display/SdlSettleReports.cpp
  platform platform/display/SdlXClipboard.cpp
  platform platform/display/SdlXErrors.cpp
  platform platform/display/SdlXHints.cpp
  platform platform/display/SdlXLib.cpp
  platform platform/display/SdlXManager.cpp
  platform platform/display/SdlXPointer.cpp
  platform platform/interface/KeyInfo.cpp
  platform platform/kernel/Thread.cpp
  platform platform/storage/AttributeStore.cpp
  platform platform/storage/IndexJournal.cpp
  platform platform/storage/PathMapping.cpp
  platform platform/textenc/UTF8.cpp
  platform platform/translation/ImageEncoders.cpp
  platform platform/translation/PngCodec.cpp
  platform platform/translation/TgaDecoder.cpp
  platform_testing platform/testing/DrawnTexts.cpp
  platform_testing platform/testing/XClipboardClient.cpp
  platform_testing platform/testing/XServerLink.cpp
  platform_testing platform/testing/XSession.cpp
  rasterio editor/quantize/Quantizer.cpp
  tessaline guilib/QVColorPickerParts.cpp
  tessaline guilib/QVColorScratchPad.cpp
  tessaline guilib/QVControl.cpp
  tessaline guilib/QVHSVView.cpp
  tessaline guilib/QVString.cpp
  tessaline_gallery_content guilib/demo/GalleryColoursPage.cpp
  tessaline_gallery_content guilib/demo/GalleryFilesAndTextPage.cpp
  tessaline_gallery_content guilib/demo/GalleryFontsDatesPage.cpp
  tessaline_gallery_content guilib/demo/GalleryFormsPage.cpp
  tessaline_gallery_content guilib/demo/GalleryValuesPage.cpp
  vellumix2d editor/engine/QVFontDataFreetype.cpp
  vellumix2d editor/engine/QVGradientContainer.cpp
  vellumix2d editor/engine/QVSketcher_Joins.cpp
  vellumix2d editor/engine/QVSketcher_Outline.cpp
  vellumix2d editor/engine/QVSketcher_Shapes.cpp
  vellumix2d editor/engine/QVVectorBezier.cpp
  vellumix2d editor/engine/QVVectorEllipse.cpp
  vellumix2d editor/engine/QVVectorEntity_Editing.cpp
  vellumix2d editor/engine/QVVectorFreeHand.cpp
  vellumix2d editor/engine/QVVectorPath.cpp
  vellumix2d editor/engine/QVVectorRectangle.cpp
  vellumix2d editor/engine/QVVectorRoundRect.cpp
  vellumix2d editor/engine/QVVectorText.cpp
  vellumix2d editor/engine/QVVectorTextBezier.cpp
  vellumix2d editor/engine/QVVectorText_Editing.cpp
  vellumixdocument editor/document/QVEventManager_Drops.cpp
  vellumixdocument editor/document/QVObjectUndo.cpp
  vellumixdocument editor/document/QVViewerLayer_Commands.cpp
  vellumixdocument editor/document/QVViewerLayer_Merge.cpp
  vellumixdocument editor/document/QVViewerLayer_Selection.cpp
  vellumixexport editor/export/QVJavaScriptIOWin.cpp
  vellumixexport editor/export/QVRasterIOView.cpp
  vellumixexport editor/export/QVRasterIOWin.cpp
  vellumiximage editor/imageio/QVPngIO.cpp
  vellumiximage editor/imageio/QVReadGif.cpp
  vellumixlayers editor/layers/QVObjectLayer_Knobs.cpp
  vellumixlayers editor/layers/QVPaintLayer.cpp
  vellumixlayers editor/layers/QVRasterLayer_Box.cpp
  vellumixlayers editor/layers/QVRasterLayer_Modes.cpp
  vellumixlayers editor/layers/QVRasterLayer_Mouse.cpp
  vellumixpanels editor/panels/QVLayerEditPanel.cpp
  vellumixpanels editor/panels/QVOptionControlText.cpp
  vellumixpanels editor/panels/QVOptionControlVector.cpp
  vellumixpanels editor/panels/QVPanelBitmaps.cpp
)

function(suite_unity_libraries)
  if(NOT SUITE_UNITY_BUILD)
    return()
  endif()
  list(LENGTH _suite_alone count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET _suite_alone ${index} target)
    list(GET _suite_alone ${next} source)
    if(TARGET ${target})
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
