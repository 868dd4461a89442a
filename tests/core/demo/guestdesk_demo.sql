-- The guest desk by request: free guest cards of the guest type with its
-- guest level, and requests for today to issue them on. Format: a statement
-- ends with a line that holds only "@".
execute block as begin if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'GUEST_PARAM')) then execute statement 'create table GUEST_PARAM (CLI_KIND integer not null primary key, LEVEL_KD smallint)'; end
@
update or insert into GUEST_PARAM (CLI_KIND, LEVEL_KD) values (5, 7) matching (CLI_KIND)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3320101, '0032A925', 'Г-41', 'Гостевая карта', '', '', 32, 5, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3320102, '0032A926', 'Г-42', 'Гостевая карта', '', '', 32, 5, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 3320103, '0032A927', 'Г-43', 'Гостевая карта', '', '', 32, 5, '0', 0, 1)
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), cast('today' as date), cast('today' as date) + 0.33, cast('today' as date) + 0.8, 'Григорьев', 'Антон', 'Сергеевич', 'ООО "Монтаж"', 'Инженер', '45 20 112233', 'W', null, 3, '1', 'admin', 'Пуско-наладка', 0, '1', 1)
@
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), cast('today' as date), cast('today' as date) + 0.33, cast('today' as date) + 0.8, 'Тарасова', 'Вера', null, 'АО "Логистика"', 'Экспедитор', null, 'P', null, 1, '0', 'admin', null, 1, '1', 1)
@
-- A request to an outside organisation without an enterprise: the
-- enterprise's mask finds none for an operator without one, the
-- organisation's mask ("по подразделению") gives its doors.
insert into BP_REQUEST (N, GIVE_DT, DATE_START, DATE_END, F_NAME, S_NAME, M_NAME, N_ORG, JOB, PASSPORT, WRPHONE, APPLIER, APPDEPT, INDICATION, NickName, COMMENT, REPEATED, VIS, PLANT_ID)
  values (gen_id(GEN_BPReq, 1), cast('today' as date), cast('today' as date) + 0.33, cast('today' as date) + 0.8, 'Ершов', 'Максим', 'Олегович', 'ООО "Ромашка"', 'Монтажник', '45 21 445566', 'W', null, 2, '0', 'admin', 'Монтаж вентиляции', 0, '1', 0)
@
