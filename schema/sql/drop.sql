alter table HIST_PCARD drop constraint FK_HUSER@
alter table AUTO_BOOK drop constraint fk_automod@
alter table PERS_HISTORY drop constraint fk_phist@
alter table CARDLOG_AUTO drop constraint fk_logpart@
drop view ListUsers@
drop procedure CheckUserCard@
drop procedure FindDefState@
drop procedure FindUserCard@
drop procedure RegUser@
drop procedure SelManEvent@
drop table AUTO_BLACK_LIST@
drop generator GEN_AutoBlack@
drop generator GEN_AUTO_BP_NUM@
drop table SCHEME_KPP_STR@
drop table SCHEME_KPP@
drop table KPP@
drop generator GEN_KPP@
drop table POS_IMPEXP@
drop generator GEN_POS_IMPEXP@
drop table IMP_EXP_FREIGHT@
drop generator GEN_IMP_EXP@
drop table CARDLOG_AUTO@
drop generator GEN_LOGAUTO@
drop table PARTNERS_BOOK@
drop generator GEN_PARTNERS@
drop table TYPE_DOC@
drop generator GEN_TDOC@
drop table FREIGHT_BOOK@
drop generator GEN_FREIGHT@
drop table AUTO_BOOK@
drop generator GEN_AUTO@
drop table MODEL_BOOK@
drop generator GEN_BP_NUM@
drop table BP_Black_LIst@
drop generator GEN_BPBlack@
drop table BP_REQUEST@
drop generator GEN_BPReq@
drop index VIS_FIND@
drop table DepCh@
drop table PERS_HISTORY@
drop generator GEN_HISTORY@
drop table DUAL@
drop table CARD_RETURN@
drop generator GEN_GuestCard@
drop table OperFactors@
drop table HIST_PCARD@
drop generator GEN_HIST_PCARD@
drop table PERSONNEL_PHOTOS@
drop table PERSONNEL@
drop generator GEN_PERSONNEL@
drop table AlienOrg@
drop generator GEN_AlienOrg@
drop table TabOper@
drop generator GEN_TabOper@
drop table HIST_USER@
drop generator GEN_HIST_User@
drop table STATE@
drop generator STATE_GEN@
drop table STRUCTURE@
drop table PROFESSION@
drop table DEPARTMENT@
drop table PLANTS@
drop table GEN_NUMCARD@
drop generator GEN_DEPJOB@
alter table CLITYPES drop PREFCARD@
alter table CARDLOG drop DEPARTMENT_ID@
alter table CARDLOG drop ORG_ID@
alter table CARDLOG drop DT_RETURN@
alter table CARDLOG drop PLANT_ID@
alter table CARDLOG drop BLANK@
alter table CARDLOG drop FIO_APPLIER@
alter table VISITORS drop PASSPORT@
alter table VISITORS drop WRPHONE@
alter table VISITORS drop COMM@
alter table VISITORS drop PLANT_ID@
alter table CARDLOG drop Nickname@
alter table CARDLOG drop FIO_OPER_RETURN@
alter table CARDLOG drop COMP@
alter table CARDLOG drop COMP_RETURN@
alter table CARDLOG drop WRPHONE@
alter table CARDLOG drop COMM@
drop trigger cartab_bi0@
drop trigger cartab_bu0@
commit@
